/*
 * Reads one sheet column through the connector into a member, at start and again on request. Load
 * logs its cell only when that read found a connector.
 */
#include "Assets/SheetConnector/SheetDemo.h"

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorManager.h"
#include "engine/core/Log.h"

void SheetDemo::Start() {
    Read();
}

void SheetDemo::Load() {
    if (!Read()) return;
    // Both indexes start at zero; a missing cell logs an empty line.
    engine::Log::Info(SheetConnectorManager::Instance()->GetCellOnTheData(1, 3).value_or(""));
}

bool SheetDemo::Read() {
    // The lookup writes its own not-found line; this one says what is skipped.
    SheetConnectorManager* connector = SheetConnectorManager::Instance();
    if (!connector) {
        engine::Log::Warning("SheetDemo: there is no SheetConnectorManager in the scene; nothing is read");
        return false;
    }
    l = connector->GetListOnTheData(kColumn);
    return true;
}
