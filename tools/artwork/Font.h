#pragma once

#include <functional>
#include <string>

namespace artwork
{

// A FreeType face at one pixel size, rendered anti-aliased with light hinting.
class Font
{
public:
    Font(const std::string& path, int sizePx);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    double measure(const std::string& s, double tracking = 0.0) const;

    // Calls draw(x, y, coverage) for every inked pixel of the string, coverage 0 to 1.
    void render(double x, int baseline, const std::string& s, double tracking,
                const std::function<void(int, int, double)>& draw) const;

private:
    struct Impl;
    Impl* impl;
};

} // namespace artwork
