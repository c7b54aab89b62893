// The profile reader and writer. Our own format handling, so that a write changes only its key
// and keeps the order, comments and other sections of the file.
#include "profile.hpp"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "records.hpp"

namespace {

// Nothing is cached: each lookup reads the file anew and walks its lines, noting at every section
// line whether it has entered this section. profile_int converts what profile_string finds.
// profile_write edits the lines in memory, writes them to a temporary file and renames that over
// the old one.
constexpr std::string_view section_name = "KavroWrite";

std::string trimmed(std::string_view s)
{
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos)
        return "";
    std::size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

std::vector<std::string> read_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    // A file that cannot be opened yields no lines, the same as an empty one. A CR before the LF
    // stays in the line; trimmed drops it later.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The section a line opens ("" for none), or nothing when it opens none.
bool section_of(const std::string& line, std::string& name)
{
    std::string t = trimmed(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    name = trimmed(std::string_view(t).substr(1, t.size() - 2));
    return true;
}

bool key_of(const std::string& line, std::string& key, std::string& value)
{
    std::string t = trimmed(line);
    if (t.empty() || t[0] == ';' || t[0] == '#')
        return false;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = trimmed(std::string_view(t).substr(0, eq));
    value = trimmed(std::string_view(t).substr(eq + 1));
    return true;
}

bool same_name(const std::string& a, std::string_view b)
{
    // The sizes are compared first, which keeps strncasecmp within b, a view that need not end in
    // a null.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.data(), b.size()) == 0;
}

}  // namespace

std::string profile_path()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string dir;
    // A relative or empty XDG_CONFIG_HOME is ignored in favour of HOME.
    if (config != nullptr && config[0] == '/') {
        dir = config;
    } else {
        const char* home = std::getenv("HOME");
        dir = std::string(home != nullptr ? home : "") + "/.config";
    }
    return dir + "/kavrowrite/kavrowrite.ini";
}

std::string profile_string(const char* key, const char* fallback)
{
    bool inside = false;
    for (const std::string& line : read_lines(profile_path())) {
        std::string name, k, v;
        if (section_of(line, name)) {
            inside = same_name(name, section_name);
            continue;
        }
        // The first match wins, even when the section appears more than once.
        if (inside && key_of(line, k, v) && same_name(k, key))
            return v;
    }
    return fallback;
}

int profile_int(const char* key, int fallback)
{
    std::string text = profile_string(key, "");
    // A key with an empty value counts as missing here, while profile_string returns the empty
    // value.
    if (text.empty())
        return fallback;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // No leading number gives the fallback, but text after one is ignored: "72 x" reads as 72. A
    // number too large for long is clamped by strtol and so fails the range test too.
    if (end == text.c_str() || value < -1000000 || value > 1000000)
        return fallback;
    return static_cast<int>(value);
}

int profile_write(const char* key, const char* value)
{
    std::string path = profile_path();
    std::vector<std::string> lines = read_lines(path);
    bool inside = false;
    bool done = false;
    int section_end = -1;  // where a new key of our section goes
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, k, v;
        if (section_of(lines[i], name)) {
            inside = same_name(name, section_name);
            if (inside)
                section_end = static_cast<int>(i) + 1;
            continue;
        }
        if (!inside)
            continue;
        if (key_of(lines[i], k, v) && same_name(k, key)) {
            // The key keeps the spelling it has in the file; blanks around the "=" are dropped.
            lines[i] = k + "=" + value;
            done = true;
        } else if (!trimmed(lines[i]).empty()) {
            // Just past the last line with text, so blank lines before the next section stay below
            // the new key. With "[KavroWrite]", "A=1", "", "[Other]" this ends as 2 and the key
            // goes in right after "A=1".
            section_end = static_cast<int>(i) + 1;
        }
    }
    if (!done) {
        std::string entry = std::string(key) + "=" + value;
        if (section_end < 0) {
            // A new section is set off from the text above by one blank line.
            if (!lines.empty() && !trimmed(lines.back()).empty())
                lines.emplace_back("");
            lines.push_back("[" + std::string(section_name) + "]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + section_end, entry);
        }
    }
    // The directories may not exist yet.
    std::string dir = path.substr(0, path.rfind('/'));
    // The results are not looked at: an existing directory fails harmlessly, and a real failure
    // shows when the temporary file cannot be opened.
    mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
    mkdir(dir.c_str(), 0700);
    // It stands in the same directory because rename works only within one file system; the
    // process id keeps two running programs from sharing the name.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
        // A failed open or write also leaves the stream in error, so this one test covers them and
        // the old profile stays untouched.
        if (!out.flush()) {
            std::remove(temp.c_str());
            return FALSE;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return FALSE;
    }
    return TRUE;
}
