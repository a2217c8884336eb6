/*
 * Parses the file with pugixml and copies the root's element children, with their attributes in
 * document order, into children_, which Value searches.
 */
#include "util/XmlConfig.h"

#include <pugixml.hpp>

namespace crashreport {

bool XmlConfig::Load(const std::string& path) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str(), pugi::parse_default)) return false;
    const pugi::xml_node root = document.document_element();
    if (!root) return false;
    // Cleared only after parsing succeeded, so a failed Load keeps what the last successful one
    // read.
    children_.clear();
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        Child entry;
        entry.name = child.name();
        for (const pugi::xml_attribute attribute : child.attributes())
            entry.attributes.emplace_back(attribute.name(), attribute.value());
        children_.push_back(std::move(entry));
    }
    return true;
}

std::string XmlConfig::Value(const std::string& childName, const std::string& attribute) const {
    for (const auto& child : children_) {
        if (child.name != childName) continue;
        for (const auto& [name, value] : child.attributes)
            if (name == attribute) return value;
        // The first child with the name decides. A later child of the same name is not consulted,
        // even when this one lacks the attribute.
        return std::string();
    }
    return std::string();
}

}  // namespace crashreport
