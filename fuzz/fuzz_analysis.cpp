// libFuzzer target: any byte text through the file analysis driver (tokenizer, token-list
// check, parser) and the JSON form of the resulting model, and again with its inline HTML
// blanked as for a project that analyses PHP mixed with HTML. The driver must turn every failure
// into the file's error message; anything that escapes, crashes or hangs is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/CSFileJson.h"
#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeToCSFileConverter.h"
#include "analysis/PHPInlineHtml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One converter for all inputs, as the snapshot import reuses one for every file.
  static vintrel::TPHPCodeToCSFileConverter converter;
  vintrel::TCSFile file;
  file.Filename = "/fuzz.php";
  std::string code(reinterpret_cast<const char*>(data), size);
  converter.Execute(file, code);
  std::string json = vintrel::CSFileToJson(file).dump();
  if (json.empty()) __builtin_trap();
  // The same text as a file of PHP mixed with HTML: its inline HTML blanked in place, then
  // analysed the same way.
  const std::string blanked = vintrel::CodeWithoutInlineHtml(code);
  if (blanked.size() != code.size()) __builtin_trap();
  vintrel::TCSFile mixed;
  mixed.Filename = "/fuzz.php";
  converter.Execute(mixed, blanked);
  return 0;
}
