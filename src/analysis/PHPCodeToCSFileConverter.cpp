#include "analysis/PHPCodeToCSFileConverter.h"

#include "util/TavikFileHelper.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <system_error>

#include "analysis/PHPCodeParser.h"
#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeTokenizer.h"
#include "analysis/PHPTokenListValidator.h"
#include "analysis/TokenList.h"

namespace vintrel {

namespace {

std::string_view Trim(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool HasDeclarationWord(std::string_view code) {
  for (std::string_view word : {"class", "trait", "interface", "enum", "function"})
    if (code.find(word) != std::string_view::npos) return true;
  return false;
}

}  // namespace

std::string Md5Hex(std::string_view Bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(Bytes.data(), Bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static const char hex[] = "0123456789abcdef";
  std::string result;
  result.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    result += hex[digest[i] >> 4];
    result += hex[digest[i] & 0x0F];
  }
  return result;
}

std::string ReadFileBytes(const std::string& Path, std::string& Bytes) {
  return TTavikFileHelper::ReadFileBytes(Path, Bytes);
}

TPHPCodeToCSFileConverter::TPHPCodeToCSFileConverter()
    : FPHPTokenizer(std::make_unique<TPHPCodeTokenizer>()), FPHPCodeParser(std::make_unique<TPHPCodeParser>()) {
  FPHPTokenizer->FOnStart = [this](int32_t tokenCount) {
    if (FOnStart) FOnStart(tokenCount, acTokenize);
  };
  FPHPCodeParser->FOnStart = [this](int32_t tokenCount) {
    if (FOnStart) FOnStart(tokenCount, acParse);
  };
}

TPHPCodeToCSFileConverter::~TPHPCodeToCSFileConverter() = default;

void TPHPCodeToCSFileConverter::Execute(TCSFile& CSFile, std::string_view Code) noexcept {
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&start]() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return static_cast<std::uint32_t>(ms.count());
  };
  try {
    if (Code.size() > CodeLengthLimit) {
      CSFile.ErrorMsg = "File larger then 500kB";
      return;
    }
    if (Trim(Code).substr(0, 2) != "<?") {
      CSFile.ErrorMsg = "No PHP start tag found.";
      return;
    }
    if (!HasDeclarationWord(Code)) {
      CSFile.ErrorMsg = "No class, trait, interface, enum or function declaration found.";
      return;
    }
  } catch (...) {
    // Only an out-of-memory on assigning the message can land here.
    return;
  }

  try {
    // The time stays 0 for a file that the token-list check rejects.
    if (Analyse(CSFile, Code)) CSFile.ElapsedMilliseconds = elapsed();
    return;
  } catch (const EPHPCodeParserError& e) {
    // Raised outside the parse of a block (parse errors are caught per block with their
    // position), so there is no position to keep.
    try {
      CSFile.ErrorMsg = e.what();
    } catch (...) {
    }
  } catch (const std::bad_alloc&) {
    try {
      CSFile.ErrorMsg = "Analysis failed: out of memory";
    } catch (...) {
    }
  } catch (const std::exception& e) {
    try {
      CSFile.ErrorMsg = std::string("Analysis failed: ") + e.what();
    } catch (...) {
    }
  } catch (...) {
    try {
      CSFile.ErrorMsg = "Analysis failed: unknown error";
    } catch (...) {
    }
  }
  CSFile.ElapsedMilliseconds = elapsed();
}

bool TPHPCodeToCSFileConverter::Analyse(TCSFile& CSFile, std::string_view Code) {
  TTokenList tokenList;
  // The tokenizer's progress steps are only worked out when someone listens.
  if (FOnProgress) {
    FPHPTokenizer->FOnProgress = [this](int32_t tokenNumber) {
      if (FOnProgress) FOnProgress(tokenNumber, acTokenize);
    };
  } else {
    FPHPTokenizer->FOnProgress = nullptr;
  }
  // The list is only walked with First / Next here, and its tokens are copied into the blocks
  // by value (or it is the one block itself, see below): whitespace tokens would be passed
  // over anyway. The token-list check is worked out while the tokens are made.
  TPHPTokenListValidator::TState checkState;
  CSFile.LineCount = static_cast<std::uint32_t>(
      FPHPTokenizer->ExecuteWithoutWhitespace(Code, tokenList, &checkState, &FPHPCodeParser->IndexToFill()));

  std::string check = TPHPTokenListValidator::Result(checkState);
  if (!check.empty()) {
    CSFile.ErrorMsg = check;
    return false;
  }

  // Parses one block into a new space of the file; a parse error becomes the file's error.
  auto addSpace = [&](const TToken& openTag) {
    return CSFile.SpaceList.Add(
        std::make_unique<TCSSpace>("", openTag.CharNr, static_cast<std::uint32_t>(openTag.LineNr)));
  };
  auto parseBlock = [&](TTokenList& block, TCSSpace* space) {
    try {
      FPHPCodeParser->Execute(block, *space);
    } catch (const EPHPCodeParserError& e) {
      CSFile.ErrorMsg = e.what();
      if (e.HasToken) {
        CSFile.ErrorLineNr = static_cast<std::uint32_t>(e.LineNr);
        CSFile.ErrorCharNr = e.CharNr;
      }
      if (CSFile.ErrorMsg.empty()) CSFile.ErrorMsg = "Parse error";
    }
  };

  // The usual file: it starts with the open tag, and (the check passed) no token follows a
  // close tag. Then the one block is the whole list (which holds no whitespace tokens, so
  // positions agree), and it is parsed as it is instead of being copied.
  const int32_t count = tokenList.Count();
  if (count > 0 && tokenList.GetByIndex(0)->IsOpenTag()) {
    TCSSpace* space = addSpace(*tokenList.GetByIndex(0));
    tokenList.SetIndex(count - 1);  // where a copy would leave its cursor
    parseBlock(tokenList, space);
    return true;
  }

  for (TToken* token = tokenList.First(); token != nullptr && CSFile.ErrorMsg.empty(); token = tokenList.Next()) {
    if (!token->IsOpenTag()) continue;
    TCSSpace* space = addSpace(*token);
    TTokenList block;
    // The block: the open tag and every following non-whitespace token up to and including
    // the next close tag or the end of the list. Copies of the tokens (same line, content,
    // kind and position), made in the block's own storage.
    block.AddToken(token->LineNr, token->Content, token->Type, token->CharNr);
    while ((token = tokenList.Next()) != nullptr) {
      block.AddToken(token->LineNr, token->Content, token->Type, token->CharNr);
      if (token->IsType(tkCloseTag)) break;
    }
    parseBlock(block, space);
    if (token == nullptr) break;
  }
  return true;
}

void TPHPCodeToCSFileConverter::ExecuteText(TCSFile& CSFile, const std::string& Filename,
                                            std::string_view Code) noexcept {
  try {
    CSFile.Filename = Filename;
    CSFile.Content.assign(Code);
    CSFile.MD5 = Md5Hex(Code);
  } catch (...) {
    CSFile.ErrorMsg = "Analysis failed: out of memory";
    return;
  }
  Execute(CSFile, Code);
}

std::string TPHPCodeToCSFileConverter::ExecuteFile(TCSFile& CSFile, const std::string& Path,
                                                   const std::string& Filename) {
  std::string code;
  std::string error = ReadFileBytes(Path, code);
  if (!error.empty()) return error;
  ExecuteText(CSFile, Filename, code);
  return {};
}

}  // namespace vintrel
