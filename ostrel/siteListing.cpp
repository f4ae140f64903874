#include "siteListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool listHeaders(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    std::error_code code;
    fs::directory_iterator entries(folder, code);
    for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
        std::error_code ignored; // an entry that vanished is no header
        if (entries->is_regular_file(ignored)) {
            names.push_back(entries->path().filename().string());
        }
    }
    if (code) {
        error = code.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

std::vector<std::uintmax_t> reportSizes(const std::vector<std::string>& reportFiles) {
    std::vector<std::uintmax_t> sizes;
    for (const std::string& report : reportFiles) {
        std::error_code code;
        const std::uintmax_t size = fs::file_size(report, code);
        sizes.push_back(code ? 0 : size);
    }
    return sizes;
}
