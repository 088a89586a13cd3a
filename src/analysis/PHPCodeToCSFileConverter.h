#pragma once
// File analysis driver: analyses one PHP file into a TCSFile. It rejects files that cannot or
// need not be analysed, tokenizes the text, checks the token list for gross imbalance, parses
// the PHP code block into a TCSSpace and records every failure in the file object instead of
// raising it. The text is untrusted: whatever goes wrong inside tokenizing, checking or parsing
// ends up in ErrorMsg (with ErrorLineNr / ErrorCharNr for parse errors); nothing escapes.
// Abbreviations: CS = code structure, the model of an analysed PHP file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vintrel {

class TCSFile;
class TPHPCodeTokenizer;
class TPHPCodeParser;

enum TPHPCodeToCSFileConverterAction { acTokenize = 0, acParse = 1 };

using TPHPCodeToCSFileConverterStartEvent =
    std::function<void(int32_t tokenCount, TPHPCodeToCSFileConverterAction action)>;
using TPHPCodeToCSFileConverterProgressEvent =
    std::function<void(int32_t tokenNumber, TPHPCodeToCSFileConverterAction action)>;

class TPHPCodeToCSFileConverter {
 public:
  /// Texts longer than this are not analysed (the default of CodeLengthLimit).
  static constexpr std::size_t MaxCodeLength = 150000;
  /// The limit in force; a setting of the configuration.
  std::size_t CodeLengthLimit = MaxCodeLength;

  /// Creates the tokenizer and the parser once; they are reused for every file.
  TPHPCodeToCSFileConverter();
  ~TPHPCodeToCSFileConverter();
  TPHPCodeToCSFileConverter(const TPHPCodeToCSFileConverter&) = delete;
  TPHPCodeToCSFileConverter& operator=(const TPHPCodeToCSFileConverter&) = delete;

  /// Fills `csFile` (whose Filename, MD5 and Content the caller has set) from `code`, the file
  /// text. The outcome, errors included, is in `csFile`; never throws.
  void Execute(TCSFile& csFile, std::string_view code) noexcept;

  /// In-memory entry: sets Filename, Content and MD5 from the text, then Execute.
  void ExecuteText(TCSFile& csFile, const std::string& filename, std::string_view code) noexcept;

  /// Reads the file at `path` (its bytes, unchanged), then ExecuteText with `filename`.
  /// Returns an empty string, or the reason why the file could not be read (CSFile untouched).
  std::string ExecuteFile(TCSFile& csFile, const std::string& path, const std::string& filename);

  TPHPCodeToCSFileConverterStartEvent FOnStart;        ///< optional
  TPHPCodeToCSFileConverterProgressEvent FOnProgress;  ///< optional

 private:
  std::unique_ptr<TPHPCodeTokenizer> FPHPTokenizer;
  std::unique_ptr<TPHPCodeParser> FPHPCodeParser;

  /// Tokenizes, checks and parses; false when the token-list check rejected the list.
  bool Analyse(TCSFile& csFile, std::string_view code);
};

/// MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

/// Reads a whole file as bytes. Returns an empty string on success, else the reason.
std::string ReadFileBytes(const std::string& path, std::string& bytes);

}  // namespace vintrel
