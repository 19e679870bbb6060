// The map from a "Control-Type" text (whole text, exact bytes) to the
// creator of that type. Lookups never add a row; only
// registerControlCreators fills it, on the first load of a dialog.
#pragma once

#include <cstddef>
#include <map>
#include <string>

class ControlCreator;

class ControlTypeRegistry {
public:
    size_t size() const { return rows_.size(); }
    size_t count(const std::string& type) const { return rows_.count(type); }
    // Null for a text that no row has.
    ControlCreator* creator(const std::string& type) const;
    // Keeps the row that a text already has.
    void add(const std::string& type, ControlCreator* creator) { rows_.emplace(type, creator); }

private:
    std::map<std::string, ControlCreator*> rows_;
};

// The registry that loadDialog fills and reads.
ControlTypeRegistry& controlTypeRegistry();

// Adds the rows of the 21 control types, in their fixed order.
void registerControlCreators(ControlTypeRegistry& registry);
