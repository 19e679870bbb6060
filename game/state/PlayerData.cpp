#include "game/state/PlayerData.h"

void PlayerData::setName(const std::string& text)
{
    copyToField(name, text.substr(0, text.find('\0')));
}

std::string PlayerData::getName() const
{
    return fieldText(name);
}

void PlayerData::setScriptFileName(const std::string& text)
{
    copyToField(scriptFileName, text.substr(0, text.find('\0')));
}

std::string PlayerData::getScriptFileName() const
{
    return fieldText(scriptFileName);
}
