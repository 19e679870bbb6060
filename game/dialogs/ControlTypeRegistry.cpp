/*
 * Finds the creator for a control type text and keeps one registry, built on first use.
 */
#include "game/dialogs/ControlTypeRegistry.h"

ControlCreator* ControlTypeRegistry::creator(const std::string& type) const
{
    auto found = rows_.find(type);
    return found == rows_.end() ? nullptr : found->second;
}

ControlTypeRegistry& controlTypeRegistry()
{
    static ControlTypeRegistry registry;
    return registry;
}
