// The control names that a dialog's code registers before it loads its
// description, and the ids they stand for there. Names are compared byte by
// byte: case matters and nothing is trimmed.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class DialogSymbolTable {
public:
    // Adds the name or replaces the id it had.
    void set(const std::string& name, int32_t id) { symbols_[name] = id; }
    // The registered id, or -1 for a name the table lacks.
    int32_t idOf(const std::string& name) const;
    void clear() { symbols_.clear(); }
    size_t size() const { return symbols_.size(); }

private:
    std::map<std::string, int32_t> symbols_;
};

// The one table that descriptions resolve their "Control-ID" values in.
DialogSymbolTable& dialogSymbols();

void registerDialogSymbol(const char* name, int32_t id);
void clearDialogSymbols();
