#pragma once
// Files for the tests that run on every platform (the portable unit tests of
// the Windows and ARM64 builds too): a fresh folder in the system's
// temporary folder, whole files as bytes, and paths as the program holds
// them, in UTF-8.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pexmoor::testing {

// A path as the program holds it: UTF-8, whatever the system's code page.
inline std::string utf8(const std::filesystem::path& p)
{
    const std::u8string text = p.u8string();
    return std::string(text.begin(), text.end());
}

inline std::string contentOf(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void put(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh folder in the system's temporary folder, removed afterwards.
struct Folder {
    std::filesystem::path path;
    Folder()
    {
        static std::atomic<int> count{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path = std::filesystem::temp_directory_path() /
               ("pexmoor-files-" + std::to_string(stamp) + "-" + std::to_string(count.fetch_add(1)));
        std::filesystem::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::vector<std::string> names() const
    {
        std::vector<std::string> list;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            list.push_back(utf8(entry.path().filename()));
        std::sort(list.begin(), list.end());
        return list;
    }
};

}  // namespace pexmoor::testing
