/*
 * Rewrites the text of a mimeapps.list. UpdateMimeApps splits the text into Section records at
 * header lines and hands the default and added sections to Edit. When there are defaults it
 * appends any such section that is missing, then joins everything back. Edit parses entries with
 * SplitEntry and lists with SplitList and JoinList. Lines that are not entries pass through
 * unchanged.
 */
#include "platform/system/MimeAppsList.h"

#include <sstream>
#include <vector>

namespace platform {
namespace {

constexpr char kDefaults[] = "Default Applications";
constexpr char kAdded[] = "Added Associations";

struct Section {
  std::string name;                // empty: lines before the first header
  std::vector<std::string> lines;  // without the header
};

// Empty items, from ";;" or a trailing ";", are dropped.
std::vector<std::string> SplitList(const std::string& v) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(v);
  while (std::getline(in, item, ';'))
    if (!item.empty()) out.push_back(item);
  return out;
}

std::string JoinList(const std::vector<std::string>& items) {
  std::string out;
  // Every item, the last included, is followed by ";", as in the file's own format.
  for (const auto& i : items) out += i + ";";
  return out;
}

// Comments and lines without '=' are not entries. Spaces around '=' are trimmed, so "a = b" gives
// key "a" and value "b".
bool SplitEntry(const std::string& line, std::string* key, std::string* value) {
  if (line.empty() || line[0] == '#') return false;
  auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = line.substr(0, eq);
  *value = line.substr(eq + 1);
  while (!key->empty() && key->back() == ' ') key->pop_back();
  while (!value->empty() && value->front() == ' ') value->erase(value->begin());
  return true;
}

// Rewrites one section: known keys get their new list, the rest lose our entries.
void Edit(Section& s, const std::map<std::string, std::string>& defaults,
          const std::set<std::string>& ours, bool isDefaults) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const auto& line : s.lines) {
    std::string key, value;
    if (!SplitEntry(line, &key, &value)) {
      out.push_back(line);
      continue;
    }
    std::vector<std::string> items;
    auto want = defaults.find(key);
    bool mentionsOurs = false;
    // Whether the value names any desktop file of ours.
    for (const auto& item : SplitList(value)) mentionsOurs |= ours.count(item) > 0;
    if (want == defaults.end() && !mentionsOurs) {
      out.push_back(line);  // not ours: kept as it stands
      continue;
    }
    if (want != defaults.end()) {
      if (!seen.insert(key).second) continue;  // a repeated key: the first one counts
      // Our entry goes first, so it becomes the preferred one.
      items.push_back(want->second);
    }
    for (const auto& item : SplitList(value))
      if (!ours.count(item) && (want == defaults.end() || item != want->second)) items.push_back(item);
    // A defaults section keeps one application per type, so the example above becomes
    // "audio/mpeg=A.desktop;".
    if (isDefaults && want != defaults.end()) items.resize(1);
    // A line whose items were all ours disappears.
    if (!items.empty()) out.push_back(key + "=" + JoinList(items));
  }
  // Drop trailing blank lines so appended keys stay inside the section.
  std::size_t blanks = 0;
  while (!out.empty() && out.back().empty()) out.pop_back(), ++blanks;
  // Types that had no line in the section are appended after the last entry.
  for (const auto& [type, entry] : defaults)
    if (!seen.count(type)) out.push_back(type + "=" + entry + ";");
  for (std::size_t i = 0; i < blanks; ++i) out.push_back("");
  s.lines = out;
}

}  // namespace

std::string UpdateMimeApps(const std::string& text,
                           const std::map<std::string, std::string>& defaults,
                           const std::set<std::string>& ours) {
  // sections[0] has no name and holds the lines before the first header.
  std::vector<Section> sections(1);
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // CRLF line ends are accepted; the output uses LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
      sections.push_back({line.substr(1, line.size() - 2), {}});
    else
      sections.back().lines.push_back(line);
  }
  for (const char* name : {kDefaults, kAdded}) {
    bool found = false;
    for (auto& s : sections) {
      if (s.name != name) continue;
      // Only the first section of a name is edited; later copies lose our entries.
      Edit(s, found ? std::map<std::string, std::string>() : defaults, ours, name == kDefaults);
      found = true;
    }
    // A missing section is added only when there are defaults to put in it.
    if (!found && !defaults.empty()) {
      // Adds a blank line before the new header unless the text was empty.
      if (sections.size() > 1 || !sections[0].lines.empty()) {
        auto& last = sections.back().lines;
        if (last.empty() || !last.back().empty()) last.push_back("");
      }
      sections.push_back({name, {}});
      Edit(sections.back(), defaults, ours, name == kDefaults);
    }
  }
  std::string out;
  for (const auto& s : sections) {
    // The nameless leading part is written without a header.
    if (!s.name.empty() || &s != &sections[0]) out += "[" + s.name + "]\n";
    for (const auto& l : s.lines) out += l + "\n";
  }
  return out;
}

}  // namespace platform

