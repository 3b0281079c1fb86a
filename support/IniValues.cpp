/*
 * Reads and writes single INI values through the system's private-profile calls and converts wide
 * text to and from the system code page. IniFile reads a file's bytes once, decodes them by their
 * byte-order mark and parses them into sections of keys, so each Read repeats the system's lookup,
 * trimming and quote rules without opening the file again. The 8-bit path overloads pass through
 * PathFits, which logs and refuses long paths, and are then widened and handed to the wide forms.
 * SplitFields cuts a value at commas, optionally honouring quoted fields, and its slot form copies
 * the fields into fixed-size buffers.
 */
#include "support/IniValues.h"

#include <algorithm>
#include <cwchar>

#include "support/LogSink.h"

namespace vel {

std::string ToSystemCodePage(std::wstring_view text) {
  if (text.empty()) return {};
  // A first call with no buffer asks for the byte count; a result of 0 from a failed conversion
  // leaves the output empty.
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring FromSystemCodePage(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), out.data(), n);
  return out;
}

bool ToSystemCodePageExactly(std::wstring_view text, std::string& out) {
  out.clear();
  if (text.empty()) return true;
  // UTF-8 as the system code page takes neither flag; the round trip below
  // still catches what it cannot carry.
  const bool utf8 = GetACP() == CP_UTF8;
  // WC_NO_BEST_FIT_CHARS stops a character without an exact match from turning into a look-alike,
  // so usedDefault reports it instead.
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* used = utf8 ? nullptr : &usedDefault;
  const int n = WideCharToMultiByte(CP_ACP, flags, text.data(), (int)text.size(), nullptr, 0, nullptr, used);
  if (n <= 0 || usedDefault) return false;
  std::string bytes(n, '\0');
  WideCharToMultiByte(CP_ACP, flags, text.data(), (int)text.size(), bytes.data(), n, nullptr, used);
  // Decoding the bytes back and comparing them with the input rejects any character that changed,
  // the only check left when `used` is null.
  if (usedDefault || FromSystemCodePage(bytes) != text) return false;
  out = std::move(bytes);
  return true;
}

namespace {

// The system takes 8-bit INI paths through a buffer of 256 characters.
bool PathFits(const std::string& path) {
  // 255 characters plus the terminator fill that buffer, so a path of exactly 256 characters is
  // already refused.
  if (path.size() < 256) return true;
  vel::LogFormat(L"path too long for a settings file, taken as missing: %s\n", FromSystemCodePage(path).c_str());
  return false;
}

}  // namespace

std::wstring ReadIniString(const std::wstring& path, const wchar_t* section, const wchar_t* key, DWORD bufferChars) {
  if (path.empty() || bufferChars == 0) return {};
  std::wstring buffer(bufferChars, L'\0');
  // The empty default makes a missing section or key give an empty buffer; n counts the characters
  // copied, without the terminator.
  DWORD n = GetPrivateProfileStringW(section, key, L"", buffer.data(), bufferChars, path.c_str());
  // Drops the unused zeros; with bufferChars 32 and an 1100-character value, 31 characters remain.
  buffer.resize(std::min<DWORD>(n, bufferChars - 1));
  return buffer;
}

std::wstring ReadIniString(const std::string& path, const wchar_t* section, const wchar_t* key, DWORD bufferChars) {
  if (!PathFits(path)) return {};
  return ReadIniString(FromSystemCodePage(path), section, key, bufferChars);
}

int ReadIniString(const std::string& path, const wchar_t* section, const wchar_t* key, wchar_t* value) {
  std::wstring text = ReadIniString(path, section, key, kIniValueChars);
  // Copies the terminator too, so `value` must hold text.size() + 1 characters, at most
  // kIniValueChars.
  std::wmemcpy(value, text.c_str(), text.size() + 1);
  return 0;
}

namespace {

// The system's blanks around names and values: white space and Ctrl-Z.
bool IsProfileSpace(wchar_t c) {
  // Ctrl-Z is not a space to GetStringTypeW, so it is tested on its own; a failing GetStringTypeW
  // counts the character as not blank.
  if (c == 0x1a) return true;
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & C1_SPACE);
}

std::wstring_view TrimProfileSpace(std::wstring_view text) {
  while (!text.empty() && IsProfileSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsProfileSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Names match without regard to the case of the letters A to Z; the
// system's profile reader folds no other letters.
bool SameProfileName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  // Only A to Z fold, so U+00C4 and U+00E4 stay distinct names.
  auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// The file's bytes as text: a UTF-8 or UTF-16 byte-order mark chooses the
// encoding, text without one is in the system code page.
std::wstring DecodeProfileText(const std::string& bytes) {
  auto decode = [](UINT codePage, const char* data, size_t size) {
    std::wstring text;
    if (size == 0) return text;
    // A first call sizes the text; a failed conversion (n of 0) gives empty text.
    int n = MultiByteToWideChar(codePage, 0, data, (int)size, nullptr, 0);
    text.resize(n > 0 ? n : 0);
    if (n > 0) MultiByteToWideChar(codePage, 0, data, (int)size, text.data(), n);
    return text;
  };
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // The UTF-8 mark EF BB BF is skipped before decoding.
  if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    return decode(CP_UTF8, bytes.data() + 3, bytes.size() - 3);
  if (bytes.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    // FE FF marks big-endian text, read high byte first; halving the remaining size drops an odd
    // last byte, so 7 bytes give 2 units.
    const bool swapped = b[0] == 0xFE;
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char lo = b[2 + 2 * i], hi = b[3 + 2 * i];
      text[i] = swapped ? wchar_t((lo << 8) | hi) : wchar_t((hi << 8) | lo);
    }
    return text;
  }
  // Text without a mark, including any shorter than two bytes, is read in the system code page.
  return decode(CP_ACP, bytes.data(), bytes.size());
}

}  // namespace

IniFile::IniFile(const std::wstring& path) {
  if (!path.empty()) Load(path);
}

IniFile::IniFile(const std::string& path) {
  // A path refused by PathFits is logged and leaves the file empty with readError_ still 0.
  if (!path.empty() && PathFits(path)) Load(FromSystemCodePage(path));
}

void IniFile::Load(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // A missing file reads as one without keys; any other failure is kept for
  // the reader to tell, and the file then reads as a missing one too.
  auto lastError = [] {
    const DWORD error = GetLastError();
    // A failure that left no error code still counts, as ERROR_READ_FAULT, so readError_ is never
    // 0 after a failure.
    return error ? error : DWORD(ERROR_READ_FAULT);
  };
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = lastError();
    // Only "file not found" and "path not found" mean no file; a sharing violation or access
    // denial is kept.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) readError_ = error;
    return;
  }
  std::string bytes;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    readError_ = lastError();
  } else if (size.QuadPart >= 0x7FFFFFFF) {
    readError_ = ERROR_FILE_TOO_LARGE;
  } else if (size.QuadPart > 0) {
    bytes.resize((size_t)size.QuadPart);
    DWORD got = 0;
    if (!ReadFile(file, bytes.data(), (DWORD)bytes.size(), &got, nullptr)) readError_ = lastError();
    // A short read keeps only the `got` bytes that arrived.
    bytes.resize(got);
  }
  CloseHandle(file);
  // After any read error sections_ stays empty, so every Read gives "".
  if (readError_) return;

  const std::wstring text = DecodeProfileText(bytes);
  // This first entry has the empty name, so keys above any header answer a query whose section
  // name is empty or blank.
  sections_.push_back({});  // the lines before the first section header
  size_t next = 0;
  while (next < text.size()) {
    size_t end = next;
    while (end < text.size() && text[end] != L'\n' && text[end] != L'\r') ++end;
    std::wstring_view line = TrimProfileSpace(std::wstring_view(text).substr(next, end - next));
    next = end;
    while (next < text.size() && (text[next] == L'\n' || text[next] == L'\r')) ++next;
    if (line.empty()) continue;
    if (line.front() == L'[') {
      // The last "]" closes the name: "[Two]]" names the section "Two]", and text after it, as in
      // "[Junk] trailing", is ignored.
      const size_t close = line.rfind(L']');
      if (close != std::wstring_view::npos) {
        sections_.push_back({std::wstring(TrimProfileSpace(line.substr(1, close - 1))), {}});
        continue;
      }
      // A header without "]" is read as a key line.
    }
    Key key;
    // The first "=" splits, so "Key=a=b" gives the value "a=b", "=nameless" keeps an empty name
    // and ";Comment=c" is an ordinary key named ";Comment".
    const size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) {
      // Stored with hasValue false, the line matches a lookup of its name but reads as empty.
      key.name = line;
    } else {
      key.name = TrimProfileSpace(line.substr(0, equals));
      key.value = TrimProfileSpace(line.substr(equals + 1));
      key.hasValue = true;
    }
    sections_.back().keys.push_back(std::move(key));
  }
}

std::wstring IniFile::Read(const wchar_t* section, const wchar_t* key, DWORD bufferChars) const {
  if (bufferChars == 0) return {};
  // A null section or key is taken as empty, then trimmed like the stored names.
  const std::wstring_view sectionName = TrimProfileSpace(section ? section : L"");
  const std::wstring_view keyName = TrimProfileSpace(key ? key : L"");
  std::wstring_view value;
  for (const Section& s : sections_) {
    if (!SameProfileName(s.name, sectionName)) continue;
    for (const Key& k : s.keys) {
      if (!SameProfileName(k.name, keyName)) continue;
      // The first key of the name ends the search even without "=", so a later duplicate that has
      // a value is never reached.
      if (k.hasValue) value = k.value;
      break;
    }
    break;  // only the first section of the name is searched
  }
  // A value in matching quotes loses them. Cut to the buffer, the closing
  // quote goes only when the buffer held it, as the system does it.
  bool quoted = false;
  // For "abcd" in quotes and bufferChars 6, value becomes abcd plus the quote (5 characters), out
  // takes all 5 and loses the quote, giving abcd; with bufferChars 4, out is abc and keeps all
  // three.
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front()) {
    quoted = true;
    value.remove_prefix(1);
  }
  // bufferChars - 1 leaves room for the terminator the system writes; bufferChars is at least 1
  // here.
  std::wstring out(value.substr(0, bufferChars - 1));
  if (quoted && bufferChars >= value.size() && !out.empty()) out.pop_back();
  return out;
}

void IniFile::Read(const wchar_t* section, const wchar_t* key, wchar_t* value) const {
  std::wstring text = Read(section, key, kIniValueChars);
  // `value` needs text.size() + 1 characters, at most kIniValueChars.
  std::wmemcpy(value, text.c_str(), text.size() + 1);
}

bool WriteIniString(const std::wstring& path, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  if (path.empty()) return false;
  return WritePrivateProfileStringW(section, key, value, path.c_str()) != FALSE;
}

bool WriteIniString(const std::string& path, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  // A refused path returns false without calling the system, after PathFits logged it.
  if (!PathFits(path)) return false;
  return WriteIniString(FromSystemCodePage(path), section, key, value);
}

std::vector<std::wstring> SplitFields(std::wstring_view value, FieldQuotes quotes) {
  std::vector<std::wstring> fields;
  const size_t n = value.size();
  size_t i = 0;
  while (i < n) {
    std::wstring field;
    // Only a quote that opens a field starts a quoted one; elsewhere quotes are kept as ordinary
    // text.
    if (quotes == FieldQuotes::Honoured && value[i] == L'"') {
      ++i;
      while (i < n) {
        if (value[i] == L'"') {
          // A doubled quote stands for one: the quoted text say ""hi"" gives say "hi".
          if (i + 1 < n && value[i + 1] == L'"') {
            field += L'"';
            i += 2;
            continue;
          }
          // The closing quote ends the field even without a comma, so in "a"b,c the b starts a
          // field of its own; a quote never closed runs to the end.
          ++i;
          break;
        }
        field += value[i++];
      }
    } else {
      size_t start = i;
      while (i < n && value[i] != L',') ++i;
      field.assign(value.substr(start, i - start));
    }
    fields.push_back(std::move(field));
    // Only the comma is taken here; "x," gives x and one empty field, "," two empty fields.
    if (i < n && value[i] == L',') {
      ++i;
      if (i == n) fields.emplace_back();  // a trailing comma ends with an empty field
    }
  }
  return fields;
}

int SplitFields(std::wstring_view value, FieldSlot* slots, int capacity, FieldQuotes quotes) {
  // `slots` must point to at least `capacity` slots; a capacity of 0 or less writes none.
  for (int i = 0; i < capacity; ++i) slots[i][0] = L'\0';
  std::vector<std::wstring> fields = SplitFields(value, quotes);
  int stored = 0;
  for (; stored < capacity && stored < (int)fields.size(); ++stored) {
    const std::wstring& field = fields[stored];
    // At most 127 characters so the terminator fits: a 300-character field keeps 127.
    size_t len = std::min(field.size(), (size_t)kFieldChars - 1);
    std::wmemcpy(slots[stored], field.data(), len);
    slots[stored][len] = L'\0';
  }
  return stored;
}

}  // namespace vel
