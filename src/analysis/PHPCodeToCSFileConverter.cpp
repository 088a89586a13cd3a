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

std::string Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static const char hex[] = "0123456789abcdef";
  std::string result;
  result.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    result += hex[digest[i] >> 4];
    result += hex[digest[i] & 0x0F];
  }
  return result;
}

std::string ReadFileBytes(const std::string& path, std::string& bytes) {
  return TTavikFileHelper::ReadFileBytes(path, bytes);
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

void TPHPCodeToCSFileConverter::Execute(TCSFile& csFile, std::string_view code) noexcept {
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&start]() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return static_cast<std::uint32_t>(ms.count());
  };
  try {
    if (code.size() > CodeLengthLimit) {
      csFile.ErrorMsg = "File larger then 500kB";
      return;
    }
    if (Trim(code).substr(0, 2) != "<?") {
      csFile.ErrorMsg = "No PHP start tag found.";
      return;
    }
    if (!HasDeclarationWord(code)) {
      csFile.ErrorMsg = "No class, trait, interface, enum or function declaration found.";
      return;
    }
  } catch (...) {
    // Only an out-of-memory on assigning the message can land here.
    return;
  }

  try {
    // The time stays 0 for a file that the token-list check rejects.
    if (Analyse(csFile, code)) csFile.ElapsedMilliseconds = elapsed();
    return;
  } catch (const EPHPCodeParserError& e) {
    // Raised outside the parse of a block (parse errors are caught per block with their
    // position), so there is no position to keep.
    try {
      csFile.ErrorMsg = e.what();
    } catch (...) {
    }
  } catch (const std::bad_alloc&) {
    try {
      csFile.ErrorMsg = "Analysis failed: out of memory";
    } catch (...) {
    }
  } catch (const std::exception& e) {
    try {
      csFile.ErrorMsg = std::string("Analysis failed: ") + e.what();
    } catch (...) {
    }
  } catch (...) {
    try {
      csFile.ErrorMsg = "Analysis failed: unknown error";
    } catch (...) {
    }
  }
  csFile.ElapsedMilliseconds = elapsed();
}

bool TPHPCodeToCSFileConverter::Analyse(TCSFile& csFile, std::string_view code) {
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
  csFile.LineCount = static_cast<std::uint32_t>(
      FPHPTokenizer->ExecuteWithoutWhitespace(code, tokenList, &checkState, &FPHPCodeParser->IndexToFill()));

  std::string check = TPHPTokenListValidator::Result(checkState);
  if (!check.empty()) {
    csFile.ErrorMsg = check;
    return false;
  }

  // Parses one block into a new space of the file; a parse error becomes the file's error.
  auto addSpace = [&](const TToken& openTag) {
    return csFile.SpaceList.Add(
        std::make_unique<TCSSpace>("", openTag.CharNr, static_cast<std::uint32_t>(openTag.LineNr)));
  };
  auto parseBlock = [&](TTokenList& block, TCSSpace* space) {
    try {
      FPHPCodeParser->Execute(block, *space);
    } catch (const EPHPCodeParserError& e) {
      csFile.ErrorMsg = e.what();
      if (e.HasToken) {
        csFile.ErrorLineNr = static_cast<std::uint32_t>(e.LineNr);
        csFile.ErrorCharNr = e.CharNr;
      }
      if (csFile.ErrorMsg.empty()) csFile.ErrorMsg = "Parse error";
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

  for (TToken* token = tokenList.First(); token != nullptr && csFile.ErrorMsg.empty(); token = tokenList.Next()) {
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

void TPHPCodeToCSFileConverter::ExecuteText(TCSFile& csFile, const std::string& filename,
                                            std::string_view code) noexcept {
  try {
    csFile.Filename = filename;
    csFile.Content.assign(code);
    csFile.MD5 = Md5Hex(code);
  } catch (...) {
    csFile.ErrorMsg = "Analysis failed: out of memory";
    return;
  }
  Execute(csFile, code);
}

std::string TPHPCodeToCSFileConverter::ExecuteFile(TCSFile& csFile, const std::string& path,
                                                   const std::string& filename) {
  std::string code;
  std::string error = ReadFileBytes(path, code);
  if (!error.empty()) return error;
  ExecuteText(csFile, filename, code);
  return {};
}

}  // namespace vintrel
