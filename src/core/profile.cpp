// Profile reading and writing: small line-based code, since the file is edited by hand too and
// must keep its comments, order and other sections.
#include "profile.hpp"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "records.hpp"

namespace {

constexpr const char* section = "[KavroWrite]";

bool same_nocase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

std::string config_dir()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0')
        return std::string(config) + "/kavrowrite";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        return "";
    return std::string(home) + "/.config/kavrowrite";
}

std::vector<std::string> read_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool is_section(const std::string& line)
{
    return !line.empty() && line[0] == '[';
}

// The key of a Key=Value line, or "" for any other line.
std::string key_of(const std::string& line)
{
    std::string::size_type eq = line.find('=');
    return eq == std::string::npos ? "" : line.substr(0, eq);
}

}  // namespace

std::string profile_path()
{
    std::string dir = config_dir();
    return dir.empty() ? "" : dir + "/kavrowrite.ini";
}

std::string profile_get(const char* key, const std::string& fallback)
{
    std::string path = profile_path();
    if (path.empty())
        return fallback;
    bool inside = false;
    for (const std::string& line : read_lines(path)) {
        if (is_section(line)) {
            inside = same_nocase(line, section);
            continue;
        }
        if (inside && same_nocase(key_of(line), key))
            return line.substr(line.find('=') + 1);
    }
    return fallback;
}

int profile_put(const char* key, const std::string& value)
{
    std::string dir = config_dir();
    if (dir.empty())
        return FALSE;
    std::string parent = dir.substr(0, dir.rfind('/'));
    mkdir(parent.c_str(), 0777);  // ~/.config may not exist yet; failures show at the open
    mkdir(dir.c_str(), 0777);
    std::string path = dir + "/kavrowrite.ini";
    std::vector<std::string> lines = read_lines(path);

    std::string entry = std::string(key) + "=" + value;
    bool inside = false;
    bool done = false;
    std::size_t section_end = lines.size();  // where a missing key goes: end of the section
    bool have_section = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        if (is_section(lines[i])) {
            if (inside) {
                section_end = i;
                break;
            }
            inside = same_nocase(lines[i], section);
            have_section = have_section || inside;
            continue;
        }
        if (inside && same_nocase(key_of(lines[i]), key)) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (!have_section) {
            lines.push_back(section);
            section_end = lines.size();
        }
        // Before the blank lines that end the section, so the file keeps its look.
        while (section_end > 0 && lines[section_end - 1].empty() &&
               !is_section(lines[section_end - 1]))
            --section_end;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section_end), entry);
    }

    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return FALSE;
    FILE* out = fdopen(fd, "w");
    if (out == nullptr) {
        close(fd);
        unlink(temp.c_str());
        return FALSE;
    }
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    bool ok = true;
    for (const std::string& line : lines) ok = ok && std::fprintf(out, "%s\n", line.c_str()) >= 0;
    ok = (std::fclose(out) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return FALSE;
    }
    return TRUE;
}
