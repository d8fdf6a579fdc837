#pragma once

#include <memory>

// The control kinds by name only, for headers that pass them by pointer.
namespace engine::ui {

class Widget;
class Layout;
class Text;
class Button;
class ImageView;
class ListView;
class ScrollView;
class PageView;
class CheckBox;
class LoadingBar;
class TextField;
class RichText;

using WidgetPtr = std::shared_ptr<Widget>;

}  // namespace engine::ui
