#include "cli/package_view.h"

#include "cli/errors.h"
#include "cli/text.h"

namespace cli {

TPackageView OpenPackage(const std::string& path, bool requireSignature, os::MessageBoxes* boxes) {
  const std::string shown = DisplayNative(path);
  TPackageView view;
  try {
    view.extractor.reset(new vondrel::TExtractor(path, boxes));
  } catch (const std::exception& e) {
    throw EFailure(DescribeError(e, shown));
  }
  view.signature = view.extractor->IsPackage();
  const char* notPackage = ": not a Vondrel package (its last four bytes are not the package signature)";
  if (!view.signature && requireSignature) throw EFailure(shown + notPackage);
  try {
    view.entries = view.extractor->Entries();
  } catch (const std::exception& e) {
    if (!view.signature) throw EFailure(shown + notPackage);
    throw EFailure(DescribeError(e, shown));
  }
  return view;
}

}  // namespace cli
