// The program's own texts, as code page 936 (GBK) bytes.
#pragma once

namespace vondrel {

// 自扩展文件VondrelVer1.00 — application title and caption of the run's boxes.
inline constexpr char kAppTitle[] = "\xD7\xD4\xC0\xA9\xD5\xB9\xCE\xC4\xBC\xFE" "VondrelVer1.00";
// 该文件不是Vondrel压缩格式文件!
inline constexpr char kMsgNotPackage[] =
    "\xB8\xC3\xCE\xC4\xBC\xFE\xB2\xBB\xCA\xC7" "Vondrel" "\xD1\xB9\xCB\xF5\xB8\xF1\xCA\xBD\xCE\xC4\xBC\xFE" "!";
// 解包完成!
inline constexpr char kMsgDone[] = "\xBD\xE2\xB0\xFC\xCD\xEA\xB3\xC9" "!";
// 文件 <name> 已经存在，是否覆盖它? (ASCII spaces and '?', full-width comma)
inline constexpr char kMsgExistsBefore[] = "\xCE\xC4\xBC\xFE ";
inline constexpr char kMsgExistsAfter[] =
    " \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xAC\xCA\xC7\xB7\xF1\xB8\xB2\xB8\xC7\xCB\xFC?";

}  // namespace vondrel
