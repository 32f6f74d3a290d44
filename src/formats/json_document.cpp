#include "formats/json_document.h"

#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "formats/script_format.h"
#include "text/cp437.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kKindKey = "kind";
constexpr std::string_view kConfigKind = "configuration";
constexpr std::string_view kScriptKind = "script";
constexpr std::string_view kValuesKey = "values";
constexpr std::string_view kItemsKey = "items";
constexpr std::string_view kTextKey = "text";
constexpr std::string_view kCheckKey = "check";
constexpr std::string_view kAccessKey = "access";
constexpr std::size_t kItemWidth = ItemText::Capacity();

// The places of a "$" line under their keys; the six access values stand
// in an object of their own under the keys of the configuration's lines.
constexpr std::size_t kCheckPlaces = 13;
constexpr std::size_t kFirstAccessPlace = 5;
constexpr std::size_t kAccessPlaces = 6;
constexpr std::size_t kFirstAccessLine = 11;
constexpr std::array<std::string_view, kCheckPlaces> kPlaceKeys = {
    "min_length", "max_length", "edit_type", "keyword", "adjust", "",           "",
    "",           "",           "",          "",        "branch", "branch_file"};

bool IsAccessPlace(std::size_t place) {
  return place >= kFirstAccessPlace && place < kFirstAccessPlace + kAccessPlaces;
}

std::string_view AccessKeyOf(std::size_t place) {
  return ConfigLineNumbered(kFirstAccessLine + place - kFirstAccessPlace).key;
}

// --- the code page ---

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += Cp437Utf8(b);
    }
  }
  return out;
}

// The next character of UTF-8 text, or false for a broken sequence.
bool NextCharacter(std::string_view& text, char32_t& character) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() < n) return false;
  character = n == 1 ? lead : lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    character = (character << 6) | (static_cast<std::uint8_t>(text[i]) & 0x3F);
  }
  text.remove_prefix(n);
  return true;
}

bool FromUtf8(std::string_view text, std::string& bytes) {
  bytes.clear();
  char32_t character = 0;
  while (!text.empty()) {
    if (!NextCharacter(text, character)) return false;
    if (character < 0x80) {
      bytes += static_cast<char>(character);
      continue;
    }
    const std::optional<std::uint8_t> code = UnicodeToCp437(character);
    if (!code) return false;
    bytes += static_cast<char>(*code);
  }
  return true;
}

// --- writing ---

// The thirteen fields of a "$" line as it stands, when it is as the
// program composes one: each field followed by ";", none wider than its
// place, none holding what would end it early.
bool SplitComposed(std::string_view text, std::array<std::string, kCheckPlaces>& fields) {
  const std::span<const CheckPlace, 13> places = AnswerCheckPlaces();
  for (std::size_t i = 0; i < kCheckPlaces; ++i) {
    const std::size_t end = text.find(';');
    if (end == std::string_view::npos) return false;
    fields[i] = std::string(text.substr(0, end));
    if (fields[i].size() > places[i].field.width || ComposedField(fields[i]) != fields[i]) {
      return false;
    }
    text.remove_prefix(end + 1);
  }
  return text.empty();
}

// The fields of a "$" line: as it stands, or as the program reads it when
// it was not composed by the program.
std::array<std::string, kCheckPlaces> CheckFieldsOf(Context& ctx, std::string_view text) {
  std::array<std::string, kCheckPlaces> fields;
  if (SplitComposed(text, fields)) return fields;
  ctx.state.LineText = text;
  ParseAnswerCheck(ctx);
  for (std::size_t i = 0; i < kCheckPlaces; ++i) {
    fields[i] = std::string(AnswerCheckPlaces()[i].field.get(ctx.state));
  }
  return fields;
}

Json CheckToJson(const std::array<std::string, kCheckPlaces>& fields) {
  Json check = Json::object();
  Json access = Json::object();
  for (std::size_t i = 0; i < kCheckPlaces; ++i) {
    if (IsAccessPlace(i)) {
      access[std::string(AccessKeyOf(i))] = ToUtf8(fields[i]);
    } else {
      check[std::string(kPlaceKeys[i])] = ToUtf8(fields[i]);
    }
    if (i + 1 == kFirstAccessPlace + kAccessPlaces) check[std::string(kAccessKey)] = access;
  }
  return check;
}

std::string KindName(const ScriptLineKind& kind) {
  std::string name(kind.name);
  for (char& c : name) c = c == ' ' ? '_' : c;
  return name;
}

}  // namespace

std::string ConfigToJson(const DoorConfig& config) {
  Json values = Json::object();
  for (const ConfigLine& line : ConfigLines()) {
    values[std::string(line.key)] = ToUtf8(line.field.get(config));
  }
  Json document = Json::object();
  document[std::string(kKindKey)] = kConfigKind;
  document[std::string(kValuesKey)] = values;
  return document.dump(2) + "\n";
}

std::string ScriptToJson(Context& ctx, const std::vector<std::string>& lines) {
  Json items = Json::array();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ScriptLineKind& kind = *LineKindOf(lines[i]);
    const std::string_view text = std::string_view(lines[i]).substr(1);
    Json item = Json::object();
    item[std::string(kKindKey)] = KindName(kind);
    if (kind.kind == LineKind::AnswerCheck) {
      item[std::string(kCheckKey)] = CheckToJson(CheckFieldsOf(ctx, text));
    } else {
      item[std::string(kTextKey)] = ToUtf8(text);
    }
    const bool checked = kind.isQuestion && i + 1 < lines.size() && lines[i + 1][0] == '$';
    if (checked) {
      item[std::string(kCheckKey)] = CheckToJson(CheckFieldsOf(ctx, lines[++i].substr(1)));
    }
    items.push_back(std::move(item));
  }
  Json document = Json::object();
  document[std::string(kKindKey)] = kScriptKind;
  document[std::string(kItemsKey)] = items;
  return document.dump(2) + "\n";
}

namespace {

// --- reading ---

// The characters of the document, counted as the parser takes them, so
// that every value can be found again by where it ended.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, std::size_t* taken) : at_(at), taken_(taken) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    ++*taken_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  std::size_t* taken_;
};

// Builds the document as the library's own parser does, and notes for the
// path of every value (as "/items/2/check") the count of characters taken
// when it was read; a key given twice is a fault of the document.
class LocatingParser {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<Json>;
  LocatingParser(Json& root, const std::size_t& taken) : dom_(root, false), taken_(taken) {}

  std::map<std::string, std::size_t> ends;
  std::size_t errorAt = 0;
  std::string error;

  bool null() { return Mark() && dom_.null(); }
  bool boolean(bool v) { return Mark() && dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return Mark() && dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Mark() && dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) {
    return Mark() && dom_.number_float(v, s);
  }
  bool string(Json::string_t& v) { return Mark() && dom_.string(v); }
  bool binary(Json::binary_t& v) { return Mark() && dom_.binary(v); }
  bool start_object(std::size_t n) {
    frames_.push_back({Value(), false, 0, {}, {}});
    return dom_.start_object(n);
  }
  bool key(Json::string_t& k) {
    Frame& frame = frames_.back();
    if (!frame.keys.insert(k).second) return Fail("the field \"" + k + "\" is given twice");
    frame.key = k;
    return dom_.key(k);
  }
  bool end_object() {
    frames_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) {
    frames_.push_back({Value(), true, 0, {}, {}});
    return dom_.start_array(n);
  }
  bool end_array() {
    frames_.pop_back();
    return dom_.end_array();
  }
  bool parse_error(std::size_t at, const std::string& /*token*/,
                   const nlohmann::detail::exception& e) {
    errorAt = at;
    error = e.what();
    return false;
  }

 private:
  struct Frame {
    std::string path;
    bool array;
    std::size_t next;
    std::string key;
    std::set<std::string> keys;
  };

  std::string Path() const {
    if (frames_.empty()) return "";
    const Frame& frame = frames_.back();
    return frame.path + "/" + (frame.array ? std::to_string(frame.next) : frame.key);
  }
  // Notes where the value at the current path ended; its path.
  std::string Value() {
    std::string path = Path();
    ends[path] = taken_;
    if (!frames_.empty() && frames_.back().array) ++frames_.back().next;
    return path;
  }
  bool Mark() {
    Value();
    return true;
  }
  bool Fail(std::string why) {
    errorAt = taken_;
    error = std::move(why);
    return false;
  }

  Dom dom_;
  const std::size_t& taken_;
  std::vector<Frame> frames_;
};

// The library's message without its own prefix and place.
std::string SyntaxMessage(const std::string& what) {
  const std::size_t column = what.find("column ");
  const std::size_t colon = column == std::string::npos ? what.find("] ") : what.find(": ", column);
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

// Where the document's faults are told: its text and where each value ended.
struct Reading {
  std::string_view text;
  std::map<std::string, std::size_t> ends;
  JsonRefusal* refusal;

  bool Refuse(const std::string& path, std::string why, bool value = false) const {
    const auto end = ends.find(path);
    const std::size_t at = end == ends.end() ? 0 : end->second;
    PlaceAt(at);
    refusal->why = path.empty() ? std::move(why) : path + ": " + std::move(why);
    refusal->value = value;
    return false;
  }
  void PlaceAt(std::size_t at) const {
    refusal->line = 1;
    refusal->column = 1;
    for (std::size_t i = 0; i + 1 < at && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++refusal->line;
        refusal->column = 1;
      } else {
        ++refusal->column;
      }
    }
  }
};

bool OnlyFields(const Reading& r, const std::string& path, const Json& object,
                std::initializer_list<std::string_view> known) {
  for (const auto& field : object.items()) {
    bool isKnown = false;
    for (std::string_view k : known) isKnown = isKnown || field.key() == k;
    if (!isKnown) return r.Refuse(path + "/" + field.key(), "unknown field");
  }
  return true;
}

bool TextField(const Reading& r, const std::string& path, const Json& object, std::string_view key,
               std::string& bytes) {
  const std::string at = path + "/" + std::string(key);
  const auto found = object.find(std::string(key));
  if (found == object.end())
    return r.Refuse(path, "the field \"" + std::string(key) + "\" is missing");
  if (!found->is_string()) return r.Refuse(at, "a text (in double quotes) is wanted here");
  if (!FromUtf8(found->get_ref<const std::string&>(), bytes)) {
    return r.Refuse(at, "holds a character that the DOS code page lacks");
  }
  return true;
}

bool ObjectField(const Reading& r, const std::string& path, const Json& object,
                 std::string_view key, const Json*& value) {
  const auto found = object.find(std::string(key));
  if (found == object.end())
    return r.Refuse(path, "the field \"" + std::string(key) + "\" is missing");
  if (!found->is_object())
    return r.Refuse(path + "/" + std::string(key), "an object ({...}) is wanted here");
  value = &*found;
  return true;
}

bool ReadConfigValues(const Reading& r, const Json& root, JsonDocument& document) {
  const Json* values = nullptr;
  if (!OnlyFields(r, "", root, {kKindKey, kValuesKey})) return false;
  if (!ObjectField(r, "", root, kValuesKey, values)) return false;
  const std::string path = "/" + std::string(kValuesKey);
  for (const auto& field : values->items()) {
    if (FindConfigKey(field.key()) == nullptr)
      return r.Refuse(path + "/" + field.key(), "unknown key");
  }
  for (const ConfigLine& line : ConfigLines()) {
    std::string& value = document.values[line.number - 1];
    if (!TextField(r, path, *values, line.key, value)) return false;
    if (value.size() > line.field.width) {
      return r.Refuse(
          path + "/" + std::string(line.key),
          "longer than the " + std::to_string(line.field.width) + " characters of the line", true);
    }
  }
  document.kind = JsonDocument::Kind::Config;
  return true;
}

// A field of a "$" line must be one that the program composes: within its
// place's width, with nothing that would end it early; an access value may
// also be empty or a single blank, as the access dialogue can leave it.
bool CheckPlaceValue(const Reading& r, const std::string& at, std::size_t place,
                     const std::string& value) {
  const CheckPlace& p = AnswerCheckPlaces()[place];
  if (value.size() > p.field.width) {
    return r.Refuse(at,
                    "longer than the " + std::to_string(p.field.width) + " characters of the " +
                        std::string(p.name),
                    true);
  }
  const bool blank = value.empty() || value == " ";
  if (blank && !IsAccessPlace(place))
    return r.Refuse(at, "the " + std::string(p.name) + " is empty", true);
  if (!blank && ComposedField(value) != value) {
    return r.Refuse(at,
                    "the " + std::string(p.name) +
                        " holds a blank, a control character, \";\" or \",\", which would end "
                        "it in the line",
                    true);
  }
  return true;
}

bool ReadCheck(Context& ctx, const Reading& r, const std::string& path, const Json& check,
               std::string& line) {
  const Json* access = nullptr;
  if (!OnlyFields(r, path, check,
                  {kPlaceKeys[0], kPlaceKeys[1], kPlaceKeys[2], kPlaceKeys[3], kPlaceKeys[4],
                   kAccessKey, kPlaceKeys[11], kPlaceKeys[12]})) {
    return false;
  }
  if (!ObjectField(r, path, check, kAccessKey, access)) return false;
  const std::string accessPath = path + "/" + std::string(kAccessKey);
  std::initializer_list<std::string_view> accessKeys = {AccessKeyOf(5), AccessKeyOf(6),
                                                        AccessKeyOf(7), AccessKeyOf(8),
                                                        AccessKeyOf(9), AccessKeyOf(10)};
  if (!OnlyFields(r, accessPath, *access, accessKeys)) return false;
  std::string value;
  for (std::size_t i = 0; i < kCheckPlaces; ++i) {
    const bool inAccess = IsAccessPlace(i);
    const std::string& from = inAccess ? accessPath : path;
    const std::string_view key = inAccess ? AccessKeyOf(i) : kPlaceKeys[i];
    if (!TextField(r, from, inAccess ? *access : check, key, value)) return false;
    if (!CheckPlaceValue(r, from + "/" + std::string(key), i, value)) return false;
    AnswerCheckPlaces()[i].field.set(ctx.state, value);
  }
  ComposeAnswerCheck(ctx);
  line = ctx.state.LineText.Str();
  return true;
}

const ScriptLineKind* KindNamed(std::string_view name) {
  for (const ScriptLineKind& kind : kScriptLineKinds) {
    if (KindName(kind) == name) return &kind;
  }
  return nullptr;
}

// An item's text as its editor writes it: at most 79 characters, the
// first not a blank (which would delete the item), no CR and no Ctrl-Z
// (which would end the line or the file).
bool ItemTextValue(const Reading& r, const std::string& at, const std::string& text) {
  if (text.size() > kItemWidth) {
    return r.Refuse(at, "longer than the " + std::to_string(kItemWidth) + " characters of an item",
                    true);
  }
  if (DeletesItem(text)) return r.Refuse(at, "begins with a blank, which deletes the item", true);
  if (text.find_first_of(std::string("\r\x1a")) != std::string::npos) {
    return r.Refuse(at, "holds a CR or a Ctrl-Z, which would end the line or the file", true);
  }
  return true;
}

bool ReadItem(Context& ctx, const Reading& r, const std::string& path, const Json& item,
              std::vector<std::string>& lines) {
  if (!item.is_object()) return r.Refuse(path, "an object ({...}) is wanted here");
  std::string name;
  if (!TextField(r, path, item, kKindKey, name)) return false;
  const ScriptLineKind* kind = KindNamed(name);
  if (kind == nullptr) return r.Refuse(path + "/" + std::string(kKindKey), "unknown kind of item");
  const bool alone = kind->kind == LineKind::AnswerCheck;
  if (alone && !OnlyFields(r, path, item, {kKindKey, kCheckKey})) return false;
  if (!alone && !OnlyFields(r, path, item, {kKindKey, kTextKey, kCheckKey})) return false;
  if (!alone) {
    std::string text;
    if (!TextField(r, path, item, kTextKey, text) || !ItemTextValue(r, path + "/text", text))
      return false;
    lines.push_back(std::string(1, kind->marker) + text);
  }
  if (!item.contains(std::string(kCheckKey)) && !alone) return true;
  if (!alone && !kind->isQuestion) return r.Refuse(path + "/check", "only a question has a check");
  const Json* check = nullptr;
  std::string line;
  if (!ObjectField(r, path, item, kCheckKey, check)) return false;
  if (!ReadCheck(ctx, r, path + "/check", *check, line)) return false;
  lines.push_back(std::move(line));
  return true;
}

bool ReadScriptItems(Context& ctx, const Reading& r, const Json& root, JsonDocument& document) {
  if (!OnlyFields(r, "", root, {kKindKey, kItemsKey})) return false;
  const auto items = root.find(std::string(kItemsKey));
  if (items == root.end()) return r.Refuse("", "the field \"items\" is missing");
  if (!items->is_array()) return r.Refuse("/items", "a list ([...]) is wanted here");
  for (std::size_t i = 0; i < items->size(); ++i) {
    if (!ReadItem(ctx, r, "/items/" + std::to_string(i), (*items)[i], document.lines)) return false;
  }
  document.kind = JsonDocument::Kind::Script;
  return true;
}

}  // namespace

bool ReadJsonDocument(Context& ctx, std::string_view text, JsonDocument& document,
                      JsonRefusal& refusal) {
  Json root;
  std::size_t taken = 0;
  LocatingParser parser(root, taken);
  const CountingIterator first(text.data(), &taken);
  const CountingIterator last(text.data() + text.size(), &taken);
  Reading r{text, {}, &refusal};
  if (!Json::sax_parse(first, last, &parser)) {
    r.PlaceAt(parser.errorAt);
    refusal.why = parser.error.empty() ? "not a JSON document" : SyntaxMessage(parser.error);
    return false;
  }
  r.ends = std::move(parser.ends);
  if (!root.is_object()) return r.Refuse("", "the document is not an object ({...})");
  std::string kind;
  if (!TextField(r, "", root, kKindKey, kind)) return false;
  if (kind == kConfigKind) return ReadConfigValues(r, root, document);
  if (kind == kScriptKind) return ReadScriptItems(ctx, r, root, document);
  return r.Refuse("/kind", "\"configuration\" or \"script\" is wanted here");
}
