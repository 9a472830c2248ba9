// Opening a package for list, test and extract: the engine's view of it,
// refused with one clear line when it is no package or its entries are broken.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/extractor.h"

namespace cli {

struct TPackageView {
  std::unique_ptr<vondrel::TExtractor> extractor;
  std::vector<vondrel::TEntryInfo> entries;
  bool signature = false;
};

// Throws EFailure naming the package. With requireSignature false, a file
// without the signature is still read as far as its tail allows.
TPackageView OpenPackage(const std::string& path, bool requireSignature, os::MessageBoxes* boxes = nullptr);

}  // namespace cli
