#pragma once
// Saves the picture just drawn (the back buffer, before it is shown) as a PNG file.
#include <string>

#include <glm/vec2.hpp>

namespace vantrel {

class Screenshot {
public:
    // True once the file is written; false, with an error line, otherwise.
    static bool Save(const std::string& path, glm::ivec2 size);
    // "vantrel-YYYYMMDD-HHMMSS.png" in the working folder.
    static std::string DefaultName();
};

}  // namespace vantrel
