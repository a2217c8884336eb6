#pragma once

// Reads a small XML configuration file: the root element's children in document order, each
// with its attribute texts. The root element's name is not checked.

#include <string>
#include <utility>
#include <vector>

namespace crashreport {

class XmlConfig {
public:
    // False when the file cannot be read or is not well-formed XML with a root element.
    bool Load(const std::string& path);

    // The attribute of the first child element named exactly childName; empty when there is no
    // such child or it lacks the attribute.
    std::string Value(const std::string& childName, const std::string& attribute) const;

private:
    struct Child {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    std::vector<Child> children_;
};

}  // namespace crashreport
