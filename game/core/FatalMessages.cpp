#include "game/core/FatalMessages.h"

namespace {

constexpr int messageCount = 10;

// A text split over lines stands in parentheses: one entry, not two that lost a comma.
// Text 7 names no product: it asks for an accelerated display device.
const char* const englishMessages[messageCount] = {
    "Please report '",
    "' to our hotline.",
    "Unhandled Exception",
    "Shutting down...",
    "Could not open game data!",
    "Could not find suitable video device!\nyour video device doesn't provide at least 800x600x16 texture format 4444",
    "Windows ran out of memory!",
    ("Only a software 3D device could be started.\nThe editor needs an accelerated display device; please check the "
     "display driver."),
    "Could not read the configuration (%s) properly.\nPlease deinstall this product and install it again.",
    "Error in AI-Script (%s). Function %s not defined!",
};

// Code page 1252, as every built-in 8-bit text: 0xFC is u-umlaut, 0xE4 a-umlaut.
const char* const germanMessages[messageCount] = {
    "Bitte senden Sie '",
    "' an unsere Hotline.",
    "Unerwarteter Fehler in Anwendung",
    "Fehler",
    "Konnte Spieldaten nicht laden!",
    "Konnte keine geeignete Grafikkarte finden!\nMindestanforderungen der Grafikkarte: 800x600x16 Textureformat 4444",
    "Es ist nicht gen\xFCgend Speicher vorhanden!",
    ("Es konnte nur ein 3D-Ger\xE4t in Software gestartet werden.\nDer Editor braucht ein beschleunigtes "
     "Anzeigeger\xE4t; bitte pr\xFC"
     "fen Sie den Grafiktreiber."),
    ("Die Konfiguration (%s) konnte nicht vollst\xE4ndig gelesen werden.\nBitte deinstallieren sie das Produkt und "
     "installieren sie es erneut."),
    "Fehler im AI-Script (%s). Die Funktion %s gibt es nicht!",
};

int selectedLanguage = 0;

} // namespace

void setMessageLanguage(int language) { selectedLanguage = language; }

const char* getFatalMessage(int index)
{
    if (index < 0 || index >= messageCount)
        return "";
    const char* text = selectedLanguage == 1 ? germanMessages[index] : nullptr;
    if (!text)
        text = englishMessages[index];
    return text ? text : "";
}
