#pragma once
// Read-only INI text model that detects the file's byte-order mark and reads
// UTF-8, UTF-16 and UTF-32 text in either byte order as well as 8-bit text.
// Lookups are exact and case-sensitive and take the first match.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One key and its value, as written (not trimmed around "=").
struct VALUE_NAME_DEFINE {
  std::wstring key;
  std::wstring value;
};

// The parsed keys of one section, in file order, duplicates included.
class CIniSection {
 public:
  CIniSection() = default;
  ~CIniSection();

  // Parses the section's lines (header first) into key/value pairs.
  void ParseLines(const std::vector<std::wstring>& lines);
  // Empties `names`, then lists every key in file order, duplicates included.
  void GetKeyNames(std::vector<std::wstring>& names) const;
  // Value of the first pair with this key; "" for an empty key or no match.
  std::wstring GetValue(const std::wstring& key) const;
  void Clear();

  const std::wstring& Name() const { return m_strName; }
  const std::vector<VALUE_NAME_DEFINE>& Values() const { return m_values; }

 private:
  std::wstring m_strName;
  std::vector<VALUE_NAME_DEFINE> m_values;
};

// One section of the file, from its header line to the next header.
struct CIniSectionDefine {
  std::wstring name;               // text between the header's brackets
  CIniSection section;             // the parsed keys
  std::vector<std::wstring> lines; // header line first, then the section's lines
};

// Text encodings found by CIniMgr::LoadFile.
enum IniEncoding : int32_t {
  kIniEncodingAnsi = 0,    // 8-bit text, no mark
  kIniEncodingUtf8 = 1,    // EF BB BF
  kIniEncodingUtf16LE = 2, // FF FE
  kIniEncodingUtf16BE = 3, // FE FF
  kIniEncodingUtf32LE = 4, // FF FE 00 00
  kIniEncodingUtf32BE = 5, // 00 00 FE FF
};

// Results of CIniMgr::LoadFile.
enum IniLoadResult : int {
  kIniLoaded = 0,
  kIniOpenFailed = 1,     // the file does not open for reading ("rb")
  kIniLengthFailed = 2,   // its length cannot be obtained
  kIniNoMemory = 3,       // no memory for the file's bytes
  kIniReadFailed = 4,     // the read fails
  kIniDecodeFailed = 5,   // the text does not decode (model emptied)
  kIniSectionsFailed = 6, // the sections cannot be built
};

class CIniMgr {
 public:
  CIniMgr() = default;
  ~CIniMgr();
  CIniMgr(const CIniMgr&) = delete;
  CIniMgr& operator=(const CIniMgr&) = delete;

  // Reads and parses the whole file; IniLoadResult. On 1 to 4 the previous
  // content and encoding stay; on 5 the model is empty.
  int LoadFile(const std::wstring& path);
  // 1 when a section of exactly that name exists, else 0.
  int HasSection(const std::wstring& section) const;
  // Keys of the first section of that name, in file order; `names` is left as
  // it was when no section matches.
  void GetKeyNames(const std::wstring& section, std::vector<std::wstring>& names) const;
  // Value of the first matching key of the first section of that name; "" when missing.
  std::wstring GetValue(const std::wstring& section, const std::wstring& key) const;

  int32_t Encoding() const { return m_iEncoding; }
  const std::wstring& Path() const { return m_strPath; }
  const std::vector<std::wstring>& Lines() const { return m_lines; }
  const std::vector<std::unique_ptr<CIniSectionDefine>>& Sections() const { return m_sections; }

 private:
  void Clear();
  // Sets the encoding from the byte-order mark; returns the start of the text
  // and leaves the text's length in `length`.
  uint8_t* DetectBom(uint8_t* buffer, size_t& length);
  // Decodes the text into lines; the decoder's result, -1 for an unknown encoding.
  int DecodeText(uint8_t* text, size_t length);
  int DecodeAnsi(const uint8_t* text, size_t length);
  int DecodeUtf8(const uint8_t* text, size_t length);
  int DecodeUtf16LE(const uint8_t* text, size_t length);
  int DecodeUtf16BE(uint8_t* text, size_t length);
  int DecodeUtf32LE(const uint8_t* text, size_t length);
  int DecodeUtf32BE(uint8_t* text, size_t length);
  void SplitLines(const wchar_t* text, size_t count);
  // 0, or 1 when a section record cannot be allocated.
  int ParseSections();
  const CIniSectionDefine* FindSection(const std::wstring& section) const;

  int32_t m_iEncoding = kIniEncodingAnsi;
  std::wstring m_strPath;
  std::vector<std::wstring> m_lines;
  std::vector<std::unique_ptr<CIniSectionDefine>> m_sections;
};
