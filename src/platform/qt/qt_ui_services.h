/*
 * Declares the Qt Widgets implementation of UiServices, with every member overriding the
 * interface. The dialogs are built in qt_ui_services.cpp, where each one runs modally over the
 * active window and gives an empty answer when cancelled.
 */
#pragma once

#include "platform/qt/ui_services.h"

namespace tavrelo {

// The services as Qt Widgets gives them.
class QtUiServices final : public UiServices {
  public:
    void ShowMessage(std::string_view text) override;
    void ProcessMessages() override;
    // Sleeps the calling thread instead of waiting on events.
    void Block(std::chrono::milliseconds duration) override;
    std::optional<std::filesystem::path> ChooseSaveFile(std::string_view filter,
                                                        std::string_view initial_name,
                                                        std::string_view default_suffix) override;
    std::optional<std::filesystem::path> ChooseOpenFile(std::string_view filter) override;
    std::optional<std::string> AskText(std::string_view title, std::string_view prompt,
                                       std::string_view initial, std::string_view accept) override;
    std::optional<ChoiceAndText> AskChoiceAndText(std::string_view title, std::string_view prompt,
                                                  const std::vector<std::string>& items,
                                                  std::string_view accept) override;
    // Returns false when the print dialog is cancelled, before paint runs.
    bool Print(const std::function<void(QPrinter&)>& paint) override;
    void PrintPreview(const std::function<void(QPrinter&)>& paint) override;
    std::vector<std::filesystem::path> ChooseOpenFiles(std::string_view filter) override;
};

}  // namespace tavrelo
