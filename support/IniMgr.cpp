#include "support/IniMgr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "support/IniTextDecoding.h"
#include "support/TrimChar.h"

namespace {

bool IsHeader(const std::wstring& line) {
  return line.size() >= 2 && line.front() == L'[' && line.back() == L']';
}

bool IsSkipped(const std::wstring& line) {
  return line.empty() || line.front() == L';';
}

} // namespace

// ---------------------------------------------------------------- CIniSection

CIniSection::~CIniSection() { Clear(); }

void CIniSection::Clear() { m_values.clear(); }

void CIniSection::ParseLines(const std::vector<std::wstring>& lines) {
  for (std::wstring line : lines) {
    TrimChar(line, L' ');
    TrimChar(line, L'\r');
    TrimChar(line, L'\n');
    if (IsSkipped(line)) continue;
    if (IsHeader(line)) {
      m_strName = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t eq = line.find(L'=');
    if (eq == std::wstring::npos || eq == 0) continue;
    m_values.push_back(VALUE_NAME_DEFINE{line.substr(0, eq), line.substr(eq + 1)});
  }
}

void CIniSection::GetKeyNames(std::vector<std::wstring>& names) const {
  names.clear();
  for (const auto& pair : m_values) names.push_back(pair.key);
}

std::wstring CIniSection::GetValue(const std::wstring& key) const {
  if (key.empty()) return std::wstring();
  for (const auto& pair : m_values) {
    if (pair.key == key) return pair.value;
  }
  return std::wstring();
}

// ---------------------------------------------------------------- CIniMgr

CIniMgr::~CIniMgr() { Clear(); }

void CIniMgr::Clear() {
  m_sections.clear();
  m_lines.clear();
}

int CIniMgr::LoadFile(const std::wstring& path) {
  m_strPath = path;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return kIniOpenFailed;

  long length = -1;
  if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
  if (length < 0 || fseek(file, 0, SEEK_SET) != 0) {
    fclose(file);
    return kIniLengthFailed;
  }

  // An empty file is empty text: no buffer is needed for it.
  std::unique_ptr<uint8_t[]> buffer;
  if (length > 0) {
    buffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(length)]);
    if (!buffer) {
      fclose(file);
      return kIniNoMemory;
    }
    if (fread(buffer.get(), 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
      fclose(file);
      return kIniReadFailed;
    }
  }
  fclose(file);

  Clear();
  size_t textLength = static_cast<size_t>(length);
  uint8_t* text = DetectBom(buffer.get(), textLength);
  if (DecodeText(text, textLength) != 0) {
    m_lines.clear();
    return kIniDecodeFailed;
  }
  if (ParseSections() != 0) return kIniSectionsFailed;
  return kIniLoaded;
}

uint8_t* CIniMgr::DetectBom(uint8_t* buffer, size_t& length) {
  const uint8_t* b = buffer;
  if (length > 3 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00) {
    m_iEncoding = kIniEncodingUtf32LE;
    length -= 4;
    return buffer + 4;
  }
  if (length > 3 && b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) {
    m_iEncoding = kIniEncodingUtf32BE;
    length -= 4;
    return buffer + 4;
  }
  if (length > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    m_iEncoding = kIniEncodingUtf8;
    length -= 3;
    return buffer + 3;
  }
  if (length > 1 && b[0] == 0xFF && b[1] == 0xFE) {
    m_iEncoding = kIniEncodingUtf16LE;
    length -= 2;
    return buffer + 2;
  }
  if (length > 1 && b[0] == 0xFE && b[1] == 0xFF) {
    m_iEncoding = kIniEncodingUtf16BE;
    length -= 2;
    return buffer + 2;
  }
  m_iEncoding = kIniEncodingAnsi;
  return buffer;
}

int CIniMgr::DecodeText(uint8_t* text, size_t length) {
  switch (m_iEncoding) {
    case kIniEncodingAnsi: return DecodeAnsi(text, length);
    case kIniEncodingUtf8: return DecodeUtf8(text, length);
    case kIniEncodingUtf16LE: return DecodeUtf16LE(text, length);
    case kIniEncodingUtf16BE: return DecodeUtf16BE(text, length);
    case kIniEncodingUtf32LE: return DecodeUtf32LE(text, length);
    case kIniEncodingUtf32BE: return DecodeUtf32BE(text, length);
    default: return -1;
  }
}

int CIniMgr::DecodeAnsi(const uint8_t* text, size_t length) {
  std::wstring wide(length, L'\0');
  for (size_t i = 0; i < length; ++i) wide[i] = static_cast<wchar_t>(text[i]);
  SplitLines(wide.data(), wide.size());
  return 0;
}

int CIniMgr::DecodeUtf8(const uint8_t* text, size_t length) {
  std::wstring wide;
  size_t count = 0;
  const int r = Utf8ToUtf16(text, length, &wide, &count);
  if (r != 0) return r;
  SplitLines(wide.data(), count);
  return 0;
}

int CIniMgr::DecodeUtf16LE(const uint8_t* text, size_t length) {
  const size_t units = length / 2;  // a trailing odd byte is ignored
  std::wstring wide(units, L'\0');
  for (size_t i = 0; i < units; ++i) {
    uint16_t u;
    std::memcpy(&u, text + 2 * i, 2);
    wide[i] = static_cast<wchar_t>(u);
  }
  SplitLines(wide.data(), wide.size());
  return 0;
}

int CIniMgr::DecodeUtf16BE(uint8_t* text, size_t length) {
  const size_t units = length / 2;
  std::vector<uint16_t> work(units);
  if (units) std::memcpy(work.data(), text, units * 2);
  SwapBytes16(work.data(), units);
  return DecodeUtf16LE(reinterpret_cast<const uint8_t*>(work.data()), units * 2);
}

int CIniMgr::DecodeUtf32LE(const uint8_t* text, size_t length) {
  if (length % 4 != 0) return 1;
  const size_t units = length / 4;
  for (size_t i = 0; i < units; ++i) {
    uint32_t u;
    std::memcpy(&u, text + 4 * i, 4);
    if (u > 0xFFFF) return 2;
  }
  std::wstring wide;
  try {
    wide.assign(units, L'\0');
  } catch (const std::bad_alloc&) {
    return 3;
  }
  for (size_t i = 0; i < units; ++i) {
    uint32_t u;
    std::memcpy(&u, text + 4 * i, 4);
    wide[i] = static_cast<wchar_t>(u);
  }
  SplitLines(wide.data(), wide.size());
  return 0;
}

int CIniMgr::DecodeUtf32BE(uint8_t* text, size_t length) {
  if (length % 4 != 0) return 1;
  const size_t units = length / 4;
  std::vector<uint32_t> work(units);
  if (units) std::memcpy(work.data(), text, units * 4);
  SwapBytes32(work.data(), units);
  return DecodeUtf32LE(reinterpret_cast<const uint8_t*>(work.data()), units * 4);
}

void CIniMgr::SplitLines(const wchar_t* text, size_t count) {
  // A U+0000 character ends the text.
  size_t end = 0;
  while (end < count && text[end] != L'\0') ++end;

  size_t pos = 0;
  while (pos < end) {
    size_t lf = pos;
    while (lf < end && text[lf] != L'\n') ++lf;
    if (lf > pos) {  // runs of line feeds give no empty pieces
      std::wstring piece(text + pos, lf - pos);
      TrimChar(piece, L' ');
      TrimChar(piece, L'\r');
      m_lines.push_back(std::move(piece));
    }
    pos = lf + 1;
  }
}

int CIniMgr::ParseSections() {
  try {
    CIniSectionDefine* current = nullptr;
    for (const std::wstring& line : m_lines) {
      if (IsSkipped(line)) continue;
      if (IsHeader(line)) {
        std::unique_ptr<CIniSectionDefine> define(new (std::nothrow) CIniSectionDefine);
        if (!define) return 1;
        define->name = line.substr(1, line.size() - 2);
        define->lines.push_back(line);
        current = define.get();
        m_sections.push_back(std::move(define));
        continue;
      }
      if (current) current->lines.push_back(line);
    }
    for (auto& define : m_sections) define->section.ParseLines(define->lines);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

const CIniSectionDefine* CIniMgr::FindSection(const std::wstring& section) const {
  for (const auto& define : m_sections) {
    if (define->name == section) return define.get();
  }
  return nullptr;
}

int CIniMgr::HasSection(const std::wstring& section) const {
  return FindSection(section) ? 1 : 0;
}

void CIniMgr::GetKeyNames(const std::wstring& section, std::vector<std::wstring>& names) const {
  if (const CIniSectionDefine* define = FindSection(section)) define->section.GetKeyNames(names);
}

std::wstring CIniMgr::GetValue(const std::wstring& section, const std::wstring& key) const {
  if (const CIniSectionDefine* define = FindSection(section)) return define->section.GetValue(key);
  return std::wstring();
}
