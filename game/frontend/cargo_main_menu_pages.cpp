// The level-page half of the main menu.
#include "engine/store/settings.h"
#include "game/catalogue/progress_keys.h"
#include "game/frontend/cargo_main_menu.h"
#include "game/frontend/level_item.h"
#include "game/frontend/menu_ui.h"

namespace game {

void CargoMainMenu::OnEnterLevelSelect() { ShowPage(); }

void CargoMainMenu::ShowPage() {
    // Read afresh on each call, so progress stored since the last showing counts.
    const int pass = engine::settings().getInt(keys::kLevelPass, keys::kLevelPassDefault);
    const int perPage = static_cast<int>(m_LevelItems.size());
    // With ten buttons, page 2 and i = 3 give global level 23. A null button is skipped but still
    // uses up its number, so the others keep theirs.
    for (int i = 0; i < perPage; ++i)
        if (LevelItem* item = m_LevelItems[static_cast<std::size_t>(i)].get()) item->SetLevel(m_startPage * perPage + i, pass);
    menu_ui::setText(m_CharacterTitle, "Chapter " + std::to_string(m_startPage + 1));
}

void CargoMainMenu::OnPrePage() {
    menu_ui::step(m_startPage, m_PageCount, -1, prePageBtn, nextPageBtn);
    ShowPage();
}

void CargoMainMenu::OnNextPage() {
    // Must come before ShowPage, which numbers the buttons from m_startPage.
    menu_ui::step(m_startPage, m_PageCount, +1, prePageBtn, nextPageBtn);
    ShowPage();
}

}  // namespace game
