/*
 * Keeps a set of PHP's built-in class, interface and trait names for lookups that ignore ASCII
 * case. The constructor feeds every entry of kInternalClasses through AddClass, which stores it in
 * FClasses under its lowercased form with the spelling it was given as the value. IsInternalClass
 * lowercases the query the same way and looks it up. Instance hands out one shared, read-only
 * object, so the table is built at most once per program run. All queries then go through it.
 */
#include "analysis/PHPInternalClasses.h"

namespace vintrel {

namespace {

// Folds only the ASCII letters A to Z. Digits, underscores and bytes 0x80 and up pass through
// unchanged, so "DOMDocument" becomes "domdocument" while a non-ASCII letter keeps its case.
// Stored keys and queries both use this function, which keeps them comparable.
std::string LowerCase(std::string_view s) {
  std::string result(s);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

// PHP's own classes, interfaces and traits of the global namespace: those of PHP 8.2 with its
// bundled extensions and those of the common Debian extension packages (curl, gmp, intl,
// mbstring, mysql, soap, sqlite3, xml, zip), the few that later versions added, and the
// historical names "Date" and "Array".
constexpr const char* kInternalClasses[] = {
    "__PHP_Incomplete_Class", "AddressInfo", "AllowDynamicProperties", "AppendIterator", "ArgumentCountError",
    "ArithmeticError", "Array", "ArrayAccess", "ArrayIterator", "ArrayObject", "AssertionError", "Attribute",
    "BackedEnum", "BadFunctionCallException", "BadMethodCallException", "CachingIterator",
    "CallbackFilterIterator", "ClosedGeneratorException", "Closure", "Collator", "CompileError", "Countable",
    "CURLFile", "CurlHandle", "CurlMultiHandle", "CurlShareHandle", "CURLStringFile", "Date", "DateError",
    "DateException", "DateInterval", "DateInvalidOperationException", "DateInvalidTimeZoneException",
    "DateMalformedIntervalStringException", "DateMalformedPeriodStringException",
    "DateMalformedStringException", "DateObjectError", "DatePeriod", "DateRangeError", "DateTime",
    "DateTimeImmutable", "DateTimeInterface", "DateTimeZone", "DeflateContext", "Deprecated", "Directory",
    "DirectoryIterator", "DivisionByZeroError", "DomainException", "DOMAttr", "DOMCdataSection",
    "DOMCharacterData", "DOMChildNode", "DOMComment", "DOMDocument", "DOMDocumentFragment", "DOMDocumentType",
    "DOMElement", "DOMEntity", "DOMEntityReference", "DOMException", "DOMImplementation", "DOMNamedNodeMap",
    "DOMNameSpaceNode", "DOMNode", "DOMNodeList", "DOMNotation", "DOMParentNode", "DOMProcessingInstruction",
    "DOMText", "DOMXPath", "EmptyIterator", "Error", "ErrorException", "Exception", "FFI", "Fiber",
    "FiberError", "FilesystemIterator", "FilterIterator", "finfo", "Generator", "GlobIterator", "GMP",
    "HashContext", "InfiniteIterator", "InflateContext", "InternalIterator", "IntlBreakIterator",
    "IntlCalendar", "IntlChar", "IntlCodePointBreakIterator", "IntlDateFormatter", "IntlDatePatternGenerator",
    "IntlException", "IntlGregorianCalendar", "IntlIterator", "IntlPartsIterator",
    "IntlRuleBasedBreakIterator", "IntlTimeZone", "InvalidArgumentException", "Iterator", "IteratorAggregate",
    "IteratorIterator", "JsonException", "JsonSerializable", "LengthException", "LibXMLError",
    "LimitIterator", "Locale", "LogicException", "MessageFormatter", "MultipleIterator", "mysqli",
    "mysqli_driver", "mysqli_result", "mysqli_sql_exception", "mysqli_stmt", "mysqli_warning",
    "NoRewindIterator", "Normalizer", "NumberFormatter", "OpenSSLAsymmetricKey", "OpenSSLCertificate",
    "OpenSSLCertificateSigningRequest", "OuterIterator", "OutOfBoundsException", "OutOfRangeException",
    "OverflowException", "Override", "ParentIterator", "ParseError", "PDO", "PDOException", "PDORow",
    "PDOStatement", "Phar", "PharData", "PharException", "PharFileInfo", "php_user_filter", "PhpToken",
    "RangeException", "RecursiveArrayIterator", "RecursiveCachingIterator", "RecursiveCallbackFilterIterator",
    "RecursiveDirectoryIterator", "RecursiveFilterIterator", "RecursiveIterator", "RecursiveIteratorIterator",
    "RecursiveRegexIterator", "RecursiveTreeIterator", "Reflection", "ReflectionAttribute", "ReflectionClass",
    "ReflectionClassConstant", "ReflectionEnum", "ReflectionEnumBackedCase", "ReflectionEnumUnitCase",
    "ReflectionException", "ReflectionExtension", "ReflectionFiber", "ReflectionFunction",
    "ReflectionFunctionAbstract", "ReflectionGenerator", "ReflectionIntersectionType", "ReflectionMethod",
    "ReflectionNamedType", "ReflectionObject", "ReflectionParameter", "ReflectionProperty",
    "ReflectionReference", "ReflectionType", "ReflectionUnionType", "ReflectionZendExtension", "Reflector",
    "RegexIterator", "ResourceBundle", "ReturnTypeWillChange", "RoundingMode", "RuntimeException",
    "SeekableIterator", "SensitiveParameter", "SensitiveParameterValue", "Serializable", "SessionHandler",
    "SessionHandlerInterface", "SessionIdInterface", "SessionUpdateTimestampHandlerInterface", "Shmop",
    "SimpleXMLElement", "SimpleXMLIterator", "SoapClient", "SoapFault", "SoapHeader", "SoapParam",
    "SoapServer", "SoapVar", "Socket", "SodiumException", "SplDoublyLinkedList", "SplFileInfo",
    "SplFileObject", "SplFixedArray", "SplHeap", "SplMaxHeap", "SplMinHeap", "SplObjectStorage",
    "SplObserver", "SplPriorityQueue", "SplQueue", "SplStack", "SplSubject", "SplTempFileObject",
    "Spoofchecker", "SQLite3", "SQLite3Exception", "SQLite3Result", "SQLite3Stmt", "stdClass", "StreamBucket",
    "Stringable", "SysvMessageQueue", "SysvSemaphore", "SysvSharedMemory", "Throwable", "Transliterator",
    "Traversable", "TypeError", "UConverter", "UnderflowException", "UnexpectedValueException",
    "UnhandledMatchError", "UnitEnum", "ValueError", "WeakMap", "WeakReference", "XMLParser", "XMLReader",
    "XMLWriter", "XSLTProcessor", "ZipArchive",
};

}  // namespace

// Fills FClasses from the whole table. After construction nothing in this file adds to or removes
// from the set.
TPHPInternalClasses::TPHPInternalClasses() {
  for (const char* name : kInternalClasses) AddClass(name);
}

// The key is the lowercased name, which is the form IsInternalClass searches for. The value keeps
// the original spelling, for example "stdClass" under the key "stdclass".
void TPHPInternalClasses::AddClass(const std::string& className) { FClasses.emplace(LowerCase(className), className); }

bool TPHPInternalClasses::IsInternalClass(std::string_view className) const {
  // An empty name is answered false straight away, without building a lowercase copy or searching.
  if (className.empty()) return false;
  // Matching is exact apart from ASCII case. "ARRAYOBJECT" and "arrayObject" both lower to
  // "arrayobject", which was stored from "ArrayObject", so both give true. A name with a leading
  // backslash, such as "\Exception", keeps that backslash after lowering and so matches no key.
  return FClasses.find(LowerCase(className)) != FClasses.end();
}

// The function-local static is constructed on the first call only. C++ runs that initialisation
// once even when several threads make the first call at the same time. Every later call returns
// the same const object.
const TPHPInternalClasses& TPHPInternalClasses::Instance() {
  static const TPHPInternalClasses instance;
  return instance;
}

}  // namespace vintrel
