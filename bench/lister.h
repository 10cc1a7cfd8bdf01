// SPDX-License-Identifier: GPL-2.0-or-later
// The floor of a folder listing: readdir with d_type, stat only where the type is unknown or
// a link, the file-name patterns tested on every file, and one sort in code-unit order.
#ifndef BENCH_LISTER_H
#define BENCH_LISTER_H

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fnmatch.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace bench {

// The blank-separated patterns of the Audio and Video keys of a settings file's text.
inline std::vector<std::string> iniPatterns(const std::string &ini)
{
    std::vector<std::string> out;
    std::istringstream lines(ini);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        if (key != "Audio" && key != "Video")
            continue;
        std::istringstream words(line.substr(eq + 1));
        std::string w;
        while (words >> w)
            out.push_back(w);
    }
    return out;
}

// Lists dir as the browser must (folders and the files that a pattern matches, sorted);
// returns the number of entries kept.
inline size_t listFloor(const std::string &dir, const std::vector<std::string> &patterns)
{
    std::unordered_set<std::string> suffixes; // "*.ext" as ".ext", lower-cased
    std::vector<std::string> others;
    for (const std::string &p : patterns) {
        if (p.size() > 2 && p[0] == '*' && p[1] == '.' &&
            p.find_first_of("*?[", 1) == std::string::npos) {
            std::string s = p.substr(1);
            for (char &c : s)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            suffixes.insert(s);
        } else {
            others.push_back(p);
        }
    }
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return 0;
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            folder = ::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        bool keep = folder;
        const size_t dot = name.rfind('.');
        if (!keep && dot != std::string::npos) {
            std::string s = name.substr(dot);
            for (char &c : s)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            keep = suffixes.count(s) > 0;
        }
        for (size_t i = 0; !keep && i < others.size(); ++i)
            keep = ::fnmatch(others[i].c_str(), name.c_str(), FNM_CASEFOLD) == 0;
        if (keep)
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names.size();
}

} // namespace bench

#endif // BENCH_LISTER_H
