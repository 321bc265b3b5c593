#include "game/services/bubble_info_ugui.h"

namespace game {

engine::Ref<BubbleInfoUGUI> BubbleInfoUGUI::Instance;
bool BubbleInfoUGUI::bInit = false;

void BubbleInfoUGUI::s_ShowText(const std::string&) {}
void BubbleInfoUGUI::ShowText(const std::string&) {}
void BubbleInfoUGUI::ShowTextAndIcon(const std::vector<int>&) {}
void BubbleInfoUGUI::onCreate() {}
void BubbleInfoUGUI::onDestroy() {}

}  // namespace game
