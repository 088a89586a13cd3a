/*
 * Keeps one project's state and moves it to and from the storage directory ".code" under the root.
 * project.xml holds the database name and the options, and SaveProject and LoadProject build and
 * parse it by hand, escaping only "<" and ">" in values. structure.xml, coderules.xml and
 * ignore.xml are read and written by store helpers into the tables this object owns. The database
 * name is made once from a random id and the folder name and then kept in project.xml. Because the
 * file can be edited by hand, GetDataBaseName checks the name again before it is used.
 */
#include "app/AppProjects.h"

#include "util/XmlCheck.h"
#include "util/tavik_functions.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <memory>
#include <random>

#include "rules/CodeRuleStoreXML.h"
#include "structure/StructureXml.h"
#include "util/TavikFileHelper.h"
#include "util/tavik_xml_block.h"

namespace vintrel {

namespace {

const char* const kStorageDirName = ".code";
const char* const kProjectFileName = "project.xml";
const char* const kDataBasePrefix = "vnt-";
// CreateDataBaseName filters against this set and GetDataBaseName checks against it, so every name
// this program makes passes its own check. There are no upper-case letters here, which is why the
// project name is lower-cased before filtering.
constexpr std::string_view kDataBaseNameChars = "abcdefghijklmnopqrstuvwxyz0123456789_-";
// The 4-character prefix, 10 id digits, one dash and at most 20 name characters make at most 35
// characters, so a made name stays under the 64 limit.
constexpr size_t kDataBaseNamePartLength = 20;
constexpr size_t kMaxDataBaseNameLength = 64;  // longest database name the server takes

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Each byte becomes two digits, high half first: 0x3A gives "3a", so the text is twice as long as
// the input.
std::string LowerHex(const unsigned char* bytes, size_t count) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < count; ++i) {
    hex += kHex[bytes[i] >> 4];
    hex += kHex[bytes[i] & 0x0F];
  }
  return hex;
}

std::string Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  return LowerHex(digest, length);
}

// One option line of project.xml: two spaces, the element with the value, CR LF.
std::string ElementLine(const char* tag, std::string_view value) {
  return std::string("  <") + tag + ">" + std::string(value) + "</" + tag + ">\r\n";
}

}  // namespace

// Backslashes are turned into slashes first, so a path written with either separator yields its
// last part: "/srv/My Shop" gives "My Shop", while "/srv/shop/" gives empty text because the last
// separator is the final character.
std::string TAppProject::GetName() const {
  std::string dir = FDir;
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  const size_t at = dir.rfind('/');
  return at == std::string::npos ? dir : dir.substr(at + 1);
}

std::string TAppProject::GetStorageDir() const { return FDir + "/" + kStorageDirName; }

bool TAppProject::IsProjectDir(const std::string& dir) { return DirectoryExists(dir + "/" + kStorageDirName); }

std::string TAppProject::GetProjectFileName() const { return GetStorageDir() + "/" + kProjectFileName; }

std::string TAppProject::GetProjectXml() const {
  std::string xml = "<project>\r\n";
  xml += ElementLine("database_name", FDataBaseName);
  xml += ElementLine("vendor_dirs", SetContentValue(VendorDirs));
  xml += ElementLine("php_file_extensions", SetContentValue(PhpExtensions));
  xml += ElementLine("doc_file_extensions", SetContentValue(DocExtensions));
  if (AnalyseMixedHtml) xml += ElementLine("analyse_mixed_html", "1");
  xml += "</project>\r\n";
  return xml;
}

std::string TAppProject::SaveProject() {
  // A missing name is made at save time, so the first save of a project fixes the name that later
  // opens read back from project.xml.
  if (FDataBaseName.empty()) FDataBaseName = CreateDataBaseName();
  const std::string xml = GetProjectXml();
  const std::string storageDir = GetStorageDir();
  // One level only: a missing root is reported by the file helper as a missing directory.
  if (!DirectoryExists(storageDir)) mkdir(storageDir.c_str(), 0777);
  return TTavikFileHelper::StrToFile(xml, GetProjectFileName());
}

std::string TAppProject::LoadProject() {
  const std::string fileName = GetProjectFileName();
  if (FileExists(fileName)) {
    const std::string text = TTavikFileHelper::FileToStr(fileName);
    std::string damage = XmlWellFormedError(text);
    // Well-formed text is not enough: a file without a project element (looked for in any letter
    // case) is refused too, instead of being read as empty options.
    if (damage.empty() && tavik_lower(text).find("<project") == std::string::npos) damage = "no <project> element";
    if (!damage.empty()) return "The project file " + fileName + " can't be read: " + damage;
    const std::string project = get_first_block_by_tagname(text, "project");
    VendorDirs = GetContentValue(get_content(project, "vendor_dirs", true));
    PhpExtensions = GetContentValue(get_content(project, "php_file_extensions", true));
    DocExtensions = GetContentValue(get_content(project, "doc_file_extensions", true));
    FDataBaseName = GetContentValue(get_content(project, "database_name", true));
    UseVendorSubdir = !VendorDirs.empty();
    AnalyseMixedHtml = GetContentValue(get_content(project, "analyse_mixed_html", true)) == "1";
    // A project without a database name gets one now, so that it keeps it from here on. A
    // failed write keeps the new name in memory; the next save tries again.
    if (FDataBaseName.empty()) SaveProject();
  } else {
    // Without project.xml every option returns to its default, so the values of a project loaded
    // before do not linger.
    VendorDirs.clear();
    PhpExtensions.clear();
    DocExtensions.clear();
    FDataBaseName.clear();
    UseVendorSubdir = false;
    AnalyseMixedHtml = false;
  }
  // Fired on both branches after the fields are final, so listeners see the loaded or the cleared
  // values.
  if (FOnChangedEvent) FOnChangedEvent();
  return {};
}

void TAppProject::Reset() {
  FDir.clear();
  FDataBaseName.clear();
  VendorDirs.clear();
  UseVendorSubdir = false;
  AnalyseMixedHtml = false;
  PhpExtensions.clear();
  DocExtensions.clear();
  FDataSetValidationRule->EmptyDataSet();
  FDataSetNodeDef->EmptyDataSet();
  FDataSetNodeParam->EmptyDataSet();
  FDataSetIgnore->EmptyDataSet();
}

// The first failing file stops the rest: a structure.xml that does not load leaves the rule and
// ignore tables unread, holding what they had.
std::string TAppProject::Load() {
  if (std::string error = LoadProject(); !error.empty()) return error;
  if (std::string error = LoadStructure(); !error.empty()) return error;
  std::string error;
  LoadValidationConfig(error);
  if (!error.empty()) return error;
  LoadIgnore(error);
  return error;
}

std::string TAppProject::SaveStructure() {
  return vintrel::SaveStructure(GetStorageDir(), *FDataSetNodeDef, *FDataSetNodeParam);
}

std::string TAppProject::LoadStructure() {
  return vintrel::LoadStructure(GetStorageDir(), *FDataSetNodeDef, *FDataSetNodeParam);
}

void TAppProject::SaveIgnore(std::string& errorMsg) {
  errorMsg = vintrel::SaveIgnore(GetStorageDir(), *FDataSetIgnore);
}

void TAppProject::LoadIgnore(std::string& errorMsg) {
  errorMsg = vintrel::LoadIgnore(GetStorageDir(), *FDataSetIgnore);
}

std::string TAppProject::GetValidationConfigFileName() const { return GetStorageDir() + "/coderules.xml"; }

void TAppProject::SaveValidationConfig(std::string& errorMsg) {
  TCodeRuleStoreXML().Save(*FDataSetValidationRule, GetValidationConfigFileName(), errorMsg);
}

void TAppProject::LoadValidationConfig(std::string& errorMsg) {
  // Cleared first so that a missing file reports no error and leaves the rule table untouched.
  errorMsg.clear();
  const std::string fileName = GetValidationConfigFileName();
  if (!FileExists(fileName)) return;
  errorMsg = TCodeRuleStoreXML().LoadProjectFile(*FDataSetValidationRule, fileName);
}

std::string TAppProject::GetDataBaseName() {
  // rfind at position 0 is a starts-with test: "vnt-3f9a-shop" passes the prefix check, while
  // "VNT-3f9a" and "db-shop" do not.
  bool valid = FDataBaseName.rfind(kDataBasePrefix, 0) == 0 && FDataBaseName.size() <= kMaxDataBaseNameLength;
  // The name reaches SQL statements: anything but the characters this program puts into a
  // name (a hand-edited project.xml) makes a new name instead.
  for (size_t i = 0; valid && i < FDataBaseName.size(); ++i)
    valid = kDataBaseNameChars.find(FDataBaseName[i]) != std::string_view::npos;
  // Only the in-memory name changes; it reaches project.xml at the next SaveProject.
  if (!valid) FDataBaseName = CreateDataBaseName();
  return FDataBaseName;
}

std::string TAppProject::CreateDataBaseName() const {
  std::string filtered;
  for (const char c : GetName()) {
    const char lower = tavik_lower_char(c);
    if (kDataBaseNameChars.find(lower) != std::string_view::npos) filtered += lower;
  }
  // Example: FDir "/srv/My Shop" filters to "myshop" (the space is dropped), giving "vnt-" + 10
  // hex digits + "-myshop". A project name with no usable character ends the result in a bare "-".
  return kDataBasePrefix + CreateId() + "-" + filtered.substr(0, kDataBaseNamePartLength);
}

std::string TAppProject::CreateGuidText() {
  std::random_device random;
  std::array<unsigned char, 16> bytes{};
  // Each random_device call fills four bytes, lowest byte first, so four calls fill all 16.
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const unsigned int value = random();
    for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(value >> (8 * j));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant of RFC 4122
  // 38 characters are written (two braces, 32 hex digits and four dashes), plus the terminating
  // zero.
  char text[39];
  std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

std::string TAppProject::CreateId() {
  // The GUID text is plain ASCII, so its UTF-8 form is the same bytes.
  return Md5Hex(CreateGuidText()).substr(0, 10);
}

std::string TAppProject::SetContentValue(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (const char c : value) {
    if (c == '<')
      result += "&lt;";
    else if (c == '>')
      result += "&gt;";
    else
      result += c;
  }
  return result;
}

std::string TAppProject::GetContentValue(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // Only these two entities are turned back. After a match, i skips the three further
    // characters, so "a&lt;b" gives "a<b"; any other "&" sequence is copied unchanged.
    if (value.substr(i, 4) == "&lt;") {
      result += '<';
      i += 3;
    } else if (value.substr(i, 4) == "&gt;") {
      result += '>';
      i += 3;
    } else {
      result += value[i];
    }
  }
  return result;
}

std::string TAppProject::BooleanToString(bool value) { return value ? "1" : "0"; }

bool TAppProject::StringToBoolean(std::string_view value) {
  if (value == "1") return true;
  return tavik_same_text(value, "true");
}

TStringArray TAppProject::GetAllFileExtensions() { return {"php", "md", "txt"}; }

TStringArray TAppProject::GetPHPFileExtensions() { return {"php"}; }

TStringArray TAppProject::GetDocFileExtensions() { return {"txt", "md"}; }

}  // namespace vintrel
