/*
 * Fixed fatal-error texts in English and German, indexed alike, handed out by index for the
 * language set with setMessageLanguage. Language 1 selects German and any other value English. An
 * empty German slot falls back to English, and an out-of-range index or an empty English slot
 * gives "", so callers never get null.
 */
#include "game/state/FatalMessages.h"

namespace {

constexpr int messageCount = 10;

// Entries 0 and 1 are the text that goes before and after a reported item.
const char* const englishMessages[messageCount] = {
    "Please report '",
    "' to our hotline.",
    "Unhandled Exception",
    "Shutting down...",
    "Could not open game data!",
    "Could not find suitable video device!\nyour video device doesn't provide at least 800x600x16 texture format 4444",
    "Windows ran out of memory!",
    "Only a software 3D device could be started.\nThe editor needs an accelerated display device; please check the "
    "display driver.",
    "Could not read the configuration (%s) properly.\nPlease deinstall this product and install it again.",
    nullptr,
};

// Plain ASCII: the message boxes take 8-bit text.
const char* const germanMessages[messageCount] = {
    "Bitte melden Sie '",
    "' an unsere Hotline.",
    "Unbehandelte Ausnahme",
    "Programm wird beendet...",
    "Die Spieldaten konnten nicht geoeffnet werden!",
    "Keine passende Grafikkarte gefunden!\nIhre Grafikkarte bietet nicht mindestens 800x600x16 mit dem "
    "Texturformat 4444",
    "Windows hat keinen Speicher mehr!",
    "Es konnte nur ein 3D-Geraet in Software gestartet werden.\nDer Editor braucht ein beschleunigtes Anzeigegeraet; "
    "bitte pruefen Sie den Grafiktreiber.",
    "Die Konfiguration (%s) konnte nicht richtig gelesen werden.\nBitte deinstallieren Sie dieses Produkt und "
    "installieren Sie es erneut.",
    nullptr,
};

// Starts at 0, so English is used until a language is set.
int selectedLanguage = 0;

} // namespace

void setMessageLanguage(int language) { selectedLanguage = language; }

const char* getFatalMessage(int index)
{
    if (index < 0 || index >= messageCount)
        return "";
    // Index 9 is null in both tables and ends up as "".
    const char* text = selectedLanguage == 1 ? germanMessages[index] : nullptr;
    if (!text)
        text = englishMessages[index];
    return text ? text : "";
}
