/*
 * Builds a dialog's widgets from its description file. It fills the shared registry once, makes a
 * root view, then hands each record to the creator of its trimmed "Control-Type". Control names
 * come from dialogSymbols(), so callers must register them before loading. dialogControl finds a
 * control afterwards and logs it when it is absent.
 */
#include "game/dialogs/DialogLoader.h"

#include "functional/dialog/DialogStreamSource.h"
#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/fs/KeyValueRecordReader.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/ControlCreator.h"
#include "game/dialogs/ControlTypeRegistry.h"
#include "game/ui/IGImage.h"

IGAlphaImage* loadDialog(const std::string& fileName, IGViewBase* parent, const Rect* rect)
{
    DialogStreamSource source(fileName);
    KeyValueRecordReader reader;
    ControlTypeRegistry& registry = controlTypeRegistry();
    // Filled only while empty, so the first load fills it and later loads reuse the rows.
    if (registry.size() == 0)
        registerControlCreators(registry);
    auto* root = new (TRACKED("loadDialog IGAlphaImage")) IGAlphaImage(dialogRootId, parent, *rect, "");
    while (reader.readRecord(source)) {
        KeyValueRecord& record = reader.record;
        auto type = record.find("Control-Type");
        if (type == record.end()) {
            logPrintf("%s(%d) : warning: invalid entry detected in dialog file.\n", fileName.c_str(), 1);
            continue;
        }
        // Trimmed first because rows match exact bytes; a type with no row adds nothing and logs
        // nothing.
        if (ControlCreator* creator = registry.creator(trimString(type->second)))
            creator->load(root, record, dialogSymbols());
    }
    return root;
}

IGViewBase* dialogControl(IGViewBase* root, int32_t id, const char* fileName)
{
    IGViewBase* control = root ? root->childFromID(id) : nullptr;
    if (!control)
        logPrintf("%s : control %d is missing from the dialog description.\n", fileName ? fileName : "", id);
    return control;
}
