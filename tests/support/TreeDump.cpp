/*
 * Writes a node tree as text, one line per node with its class and fields, and compares a tree
 * with such a text. Both sides become a list of Line, parents before children, with depth standing
 * for the nesting: collect reads the nodes and readExpected parses the text. Values are compared
 * as strings, so an expected value has to be spelled as valuesOf writes it, "1.5" and not "1.50".
 * When the lists differ, treeMatches returns an aligned difference with the whole dump, and
 * expectTree reports it at the caller's line.
 */
#include "tests/support/TreeDump.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Node.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/NineSlice.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteBatch.h"
#include "platform/services/FileUtils.h"

namespace testenv {

namespace {

// The default is compared with the text valuesOf makes, so it must have that form: "0,0", not
// "0.0,0.0".
struct FieldInfo {
    Field field;
    const char* key;
    const char* defaultValue;  // null for a field that is always written
};

constexpr FieldInfo kFields[] = {
    {Field::Tag, "tag", "-1"},          {Field::Name, "name", ""},
    {Field::Order, "z", "0"},           {Field::Position, "pos", "0,0"},
    {Field::Size, "size", "0,0"},       {Field::Anchor, "anchor", "0,0"},
    {Field::Scale, "scale", "1"},       {Field::Rotation, "rot", "0"},
    {Field::Color, "color", "255,255,255"}, {Field::Opacity, "opacity", "255"},
    {Field::Visible, "visible", "true"}, {Field::Image, "image", ""},
    {Field::Text, "text", nullptr},
};

// Entry i must describe the field whose enum value is i, because infoOf indexes the table without
// searching. A mismatch stops the build; a field added at the end of the enum needs its entry here
// as well.
constexpr bool listedInTheirOrder() {
    for (size_t i = 0; i < std::size(kFields); ++i)
        if (static_cast<size_t>(kFields[i].field) != i) return false;
    return true;
}
static_assert(listedInTheirOrder(), "kFields is looked up by Field");

const FieldInfo& infoOf(Field field) { return kFields[static_cast<size_t>(field)]; }

std::optional<Field> fieldNamed(const std::string& key) {
    for (const FieldInfo& info : kFields)
        if (key == info.key) return info.field;
    return std::nullopt;
}

std::string fieldKeys() {
    std::string keys;
    for (const FieldInfo& info : kFields) keys += std::string(keys.empty() ? "" : " ") + info.key;
    return keys;
}

// Field values as texts before quoting, in the order lines write them.
using Values = std::map<Field, std::string>;

// One node of a tree, or one line of an expected text.
struct Line {
    int depth = 0;
    std::string className;
    Values values;
};

// ---- reading a node ----

std::string number(float value) {
    // The largest float has 39 digits before the point; with sign, point, three decimals and the
    // terminator that is 45 characters, so 48 are enough.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value));
    std::string text = buffer;
    // Trailing zeros go, then a bare point: "1.500" becomes "1.5" and "2.000" becomes "2".
    // Infinity and NaN have no point and stay whole. A value such as -0.0004 ends as "-0", which
    // is written "0" so that it equals the default.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string pairOf(float first, float second) { return number(first) + "," + number(second); }

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string classNameOf(const pf::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, so the result is freed with std::free. If it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 ? demangled.get() : mangled;
    replaceAll(name, "(anonymous namespace)::", "");
    replaceAll(name, "pf::", "");
    replaceAll(name, ", ", ",");  // a blank would end the class in an expected line
    return name;
}

// The shortest name that finds the file through the search paths; the full path when none does.
std::string searchName(const std::string& fullPath) {
    const pf::FileUtils& files = pf::FileUtils::instance();
    std::string shortest = fullPath;
    for (const std::string& searchPath : files.getSearchPaths()) {
        // A relative search path is taken below the resource root. The closing "/" added next
        // keeps "package" from matching a folder such as "package2".
        std::string folder = searchPath.starts_with('/') ? searchPath : files.getResourceRoot() + searchPath;
        if (!folder.ends_with('/')) folder += '/';
        if (!fullPath.starts_with(folder)) continue;
        const std::string name = fullPath.substr(folder.size());
        // A shorter name counts only if looking it up leads back to this same file. With the paths
        // "package" and "package/image", a file package/image/a.png becomes "a.png", but stays
        // "image/a.png" if the lookup of "a.png" finds another file.
        if (name.size() < shortest.size() && files.fullPathForFilename(name) == fullPath) shortest = name;
    }
    return shortest;
}

std::string imageName(const std::string& given, const pf::Texture* texture) {
    if (!given.empty()) return given;
    return texture ? searchName(texture->getPath()) : "";
}

// No value means the node is of a kind without an image, so its line has no such field. An empty
// name means an image node with nothing set.
std::optional<std::string> imageOf(const pf::Node& node) {
    if (const auto* sprite = dynamic_cast<const pf::Sprite*>(&node))
        return imageName(sprite->getImageName(), sprite->getTexture());
    if (const auto* slice = dynamic_cast<const pf::NineSlice*>(&node))
        return imageName(slice->getImageName(), slice->getTexture());
    if (const auto* batch = dynamic_cast<const pf::SpriteBatch*>(&node)) return imageName("", batch->getTexture());
    return std::nullopt;
}

Values valuesOf(const pf::Node& node) {
    Values values;
    values[Field::Tag] = std::to_string(node.getTag());
    values[Field::Name] = node.getName();
    values[Field::Order] = std::to_string(node.getLocalZOrder());
    values[Field::Position] = pairOf(node.getPositionX(), node.getPositionY());
    values[Field::Size] = pairOf(node.getContentSize().width, node.getContentSize().height);
    values[Field::Anchor] = pairOf(node.getAnchorPoint().x, node.getAnchorPoint().y);
    const std::string scaleX = number(node.getScaleX());
    const std::string scaleY = number(node.getScaleY());
    // Compared after rounding to three decimals: 2 and 2 give "2", 2 and 1.5 give "2,1.5", and 1
    // and 1.0001 give "1".
    values[Field::Scale] = scaleX == scaleY ? scaleX : scaleX + "," + scaleY;
    values[Field::Rotation] = number(node.getRotation());
    const pf::Color3B& color = node.getColor();
    values[Field::Color] = std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b);
    values[Field::Opacity] = std::to_string(node.getOpacity());
    values[Field::Visible] = node.isVisible() ? "true" : "false";
    // Image and text are set only for nodes that can have them, so an expected line that lists one
    // never matches a node of another kind.
    if (std::optional<std::string> image = imageOf(node)) values[Field::Image] = *image;
    if (const auto* label = dynamic_cast<const pf::Label*>(&node)) values[Field::Text] = label->getString();
    return values;
}

void collect(const pf::Node& node, int depth, int maxDepth, std::vector<Line>& lines) {
    lines.push_back({depth, classNameOf(node), valuesOf(node)});
    // A negative maxDepth means no limit; 0 keeps the root alone and 1 adds its children.
    if (maxDepth >= 0 && depth >= maxDepth) return;
    // Children follow in the order of sortedChildren, and an expected text has to list them in
    // that order too.
    for (const pf::Node* child : node.sortedChildren()) collect(*child, depth + 1, maxDepth, lines);
}

std::vector<Line> linesOf(const pf::Node& node, int maxDepth) {
    std::vector<Line> lines;
    collect(node, 0, maxDepth, lines);
    return lines;
}

// ---- writing lines ----

std::string quoted(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

std::string written(Field field, const std::string& value) {
    // A bare value ends at the next blank when read back, so anything empty or with a blank,
    // quote, backslash or line break is quoted: name=title, but name="main menu". Label texts are
    // quoted in any case.
    const bool plain = !value.empty() && value.find_first_of(" \"\\\n") == std::string::npos;
    return field != Field::Text && plain ? value : quoted(value);
}

// The line with the given fields; one the node does not have shows as "(none)".
std::string render(const Line& line, const std::vector<Field>& fields) {
    // Two spaces per level, the same step readExpected divides by.
    std::string out(static_cast<size_t>(line.depth) * 2, ' ');
    out += line.className;
    for (Field field : fields) {
        const auto found = line.values.find(field);
        out += std::string(" ") + infoOf(field).key + "=" +
               (found == line.values.end() ? "(none)" : written(field, found->second));
    }
    return out;
}

std::vector<Field> fieldsOf(const Line& line) {
    std::vector<Field> fields;
    for (const auto& entry : line.values) fields.push_back(entry.first);
    return fields;
}

std::vector<Field> dumpedFields(const Line& line, const TreeDumpOptions& options) {
    std::vector<Field> fields;
    for (const auto& [field, value] : line.values) {
        if (!options.only.empty() && !options.only.contains(field)) continue;
        const char* fallback = infoOf(field).defaultValue;
        // Leaves out a value equal to its default, so opacity 255 is dropped and 254 shown. Text
        // has no default, so a label's text is written even when empty.
        if (!options.withDefaults && fallback && value == fallback) continue;
        fields.push_back(field);
    }
    return fields;
}

// ---- reading an expected text ----

// Reads `value` at `at` (quoted or up to the next blank) and moves `at` past it; an error text
// when it cannot.
std::string readValue(const std::string& text, size_t& at, std::string& value) {
    if (at >= text.size() || text[at] != '"') {
        // A bare value may also be empty: `name=` reads as "". When no blank follows, find gives
        // npos and the minimum makes it the end of the text.
        const size_t end = std::min(text.find(' ', at), text.size());
        value = text.substr(at, end - at);
        at = end;
        return {};
    }
    for (++at; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') {
            ++at;
            // Anything glued to the closing quote is an error, so text="a"b is refused rather than
            // read as two pieces.
            return at == text.size() || text[at] == ' ' ? "" : "a blank must follow a closing quote";
        }
        // A backslash makes the next character literal, except that "n" becomes a line break. A
        // lone backslash at the very end is kept, and the missing quote is then reported.
        if (c == '\\' && at + 1 < text.size()) {
            c = text[++at];
            if (c == 'n') c = '\n';
        }
        // Characters are appended, so `value` must arrive empty; readLine passes a map entry it
        // has just created.
        value += c;
    }
    return "a quote is not closed";
}

std::string readLine(const std::string& text, Line& line) {
    size_t at = std::min(text.find(' '), text.size());
    line.className = text.substr(0, at);
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const size_t equals = text.find('=', at);
        const size_t blank = std::min(text.find(' ', at), text.size());
        // An "=" beyond the next blank belongs to a later field: in `foo tag=1` it is "foo" that
        // gets reported. With no "=" at all, npos is greater than any blank and ends here too.
        if (equals > blank) return "\"" + text.substr(at, blank - at) + "\" is not field=value";
        const std::string key = text.substr(at, equals - at);
        const std::optional<Field> field = fieldNamed(key);
        if (!field) return "unknown field \"" + key + "\" (the fields: " + fieldKeys() + ")";
        if (line.values.contains(*field)) return "field \"" + key + "\" given twice";
        at = equals + 1;
        const std::string problem = readValue(text, at, line.values[*field]);
        if (!problem.empty()) return problem + " (field \"" + key + "\")";
    }
    return {};
}

// The expected lines, or an error text naming the line of the text that is wrong.
std::string readExpected(const std::string& text, std::vector<Line>& lines) {
    std::vector<std::pair<int, std::string>> rows;  // number in the text, row
    std::istringstream in(text);
    std::string row;
    // Blank rows are dropped but still counted, so the line numbers in error texts fit the text as
    // written.
    for (int number = 1; std::getline(in, row); ++number)
        if (row.find_first_not_of(' ') != std::string::npos) rows.emplace_back(number, row);
    size_t margin = std::string::npos;
    // The smallest indentation becomes depth 0, so the text can be indented along with the test's
    // code. Rows at 8, 10 and 12 spaces get depths 0, 1 and 2, and one at 11 is refused.
    for (const auto& entry : rows) margin = std::min(margin, entry.second.find_first_not_of(' '));

    for (const auto& [number, row] : rows) {
        const std::string where = "expected text, line " + std::to_string(number) + ": ";
        const size_t start = row.find_first_not_of(' ');
        // Only spaces are skipped when the indentation is measured, so a leading tab shows up as
        // the row's first character.
        if (row[start] == '\t') return where + "indent with spaces";
        if ((start - margin) % 2 != 0) return where + "indentation is not a multiple of two spaces";
        Line line;
        line.depth = static_cast<int>((start - margin) / 2);
        const std::string problem = readLine(row.substr(start), line);
        if (!problem.empty()) return where + problem;
        lines.push_back(std::move(line));
    }
    return lines.empty() ? "the expected text lists no node" : "";
}

// ---- comparing ----

// The expected line's class and depth are the node's, and so is every field it lists.
bool matches(const Line& expected, const Line& actual) {
    if (expected.depth != actual.depth || expected.className != actual.className) return false;
    // Fields the expected line leaves out are not compared: a line with only tag=5 accepts any
    // position or size.
    return std::all_of(expected.values.begin(), expected.values.end(), [&](const auto& entry) {
        const auto found = actual.values.find(entry.first);
        return found != actual.values.end() && found->second == entry.second;
    });
}

// A line-by-line difference through the longest run of matching lines. Matching lines show the
// fields their expected line lists. Among the lines between two matching ones, an actual line
// stands against the first expected one of its class and depth and shows that line's fields;
// the other actual lines show what a dump writes.
std::string difference(const std::vector<Line>& expected, const std::vector<Line>& actual,
                       const TreeDumpOptions& options) {
    const size_t n = expected.size();
    const size_t m = actual.size();
    // common[i][j]: how many of expected[i..] and actual[j..] can match in order.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    // Filled from the ends backwards, because each cell needs the ones below and to the right. The
    // extra row and column of zeros stand for a list that has run out.
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = matches(expected[i], actual[j]) ? common[i + 1][j + 1] + 1
                                                            : std::max(common[i + 1][j], common[i][j + 1]);

    std::string out;
    std::vector<const Line*> removed;
    std::vector<const Line*> added;
    // Writes the lines gathered since the last match, expected ones first. Entries of `removed`
    // become null once paired, which is why the search tests `r` first.
    const auto flush = [&] {
        for (const Line* line : removed) out += "- " + render(*line, fieldsOf(*line)) + "\n";
        for (const Line* line : added) {
            const auto against = std::find_if(removed.begin(), removed.end(), [line](const Line* r) {
                return r && r->depth == line->depth && r->className == line->className;
            });
            if (against == removed.end()) {
                out += "+ " + render(*line, dumpedFields(*line, options)) + "\n";
            } else {
                out += "+ " + render(*line, fieldsOf(**against)) + "\n";
                *against = nullptr;  // stands against one actual line only
            }
        }
        removed.clear();
        added.clear();
    };
    size_t i = 0;
    size_t j = 0;
    // Walks both lists along the table. Matching lines are taken at once, which never shortens the
    // longest run. Otherwise the side is skipped whose loss keeps more matches, the expected one
    // on a tie. With A, B, C expected and A, C present, common[2][1] is 1 and common[1][2] is 0,
    // so B is reported missing and C still matches.
    while (i < n || j < m) {
        if (i < n && j < m && matches(expected[i], actual[j])) {
            flush();
            out += "  " + render(actual[j++], fieldsOf(expected[i++])) + "\n";
        } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            removed.push_back(&expected[i++]);
        } else {
            added.push_back(&actual[j++]);
        }
    }
    // Lines after the last match have no later one to trigger their output.
    flush();
    return out;
}

}  // namespace

std::string dumpTree(const pf::Node* node, const TreeDumpOptions& options) {
    if (!node) return "(no node)\n";
    std::string out;
    for (const Line& line : linesOf(*node, options.maxDepth)) out += render(line, dumpedFields(line, options)) + "\n";
    return out;
}

::testing::AssertionResult treeMatches(const pf::Node* node, const std::string& expected,
                                       const TreeDumpOptions& options) {
    std::vector<Line> wanted;
    // The text is parsed before the node is looked at, so a mistake in it is reported even when
    // there is no node.
    const std::string problem = readExpected(expected, wanted);
    if (!problem.empty()) return ::testing::AssertionFailure() << problem;
    if (!node) return ::testing::AssertionFailure() << "there is no node to compare";
    const std::vector<Line> actual = linesOf(*node, options.maxDepth);
    // This form of std::equal also compares the lengths, so a surplus or missing node at the end
    // counts as a difference.
    if (std::equal(wanted.begin(), wanted.end(), actual.begin(), actual.end(), matches))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the node tree differs from the expected text (- expected, + actual):\n"
                                         << difference(wanted, actual, options) << "the whole tree:\n"
                                         << dumpTree(node, options);
}

void expectTree(const pf::Node* node, const std::string& expected, const TreeDumpOptions& options,
                const char* callerFile, int callerLine) {
    const ::testing::AssertionResult result = treeMatches(node, expected, options);
    // The failure is not fatal, so the test goes on after it.
    if (!result) ADD_FAILURE_AT(callerFile, callerLine) << result.message();
}

}  // namespace testenv
