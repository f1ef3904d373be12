#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "app/line_list.h"
#include "app/lines_window.h"
#include "app/shown_tape.h"
#include "model/document.h"
#include "model/exact_numbers.h"
#include "platform/qt/ui_services.h"
#include "tape/load_tape.h"

namespace tavrelo {

// A display of tape text with the buttons that act on the documents it shows, as the viewer and
// the archive window have them: the response's bytes and its documents with their exact number
// texts, rendered again for another document type; saved as text (Windows-1251, CR LF), as the
// response's XML, exported as JSON or CSV, checked in a window of its own ("Проверка ленты"),
// printed. The display and the buttons are children of the window given, which places them; the
// buttons do nothing until a response is shown.
class TapeDisplay {
  public:
    TapeDisplay(UiServices& ui, QWidget& window);
    ~TapeDisplay();
    TapeDisplay(const TapeDisplay&) = delete;
    TapeDisplay& operator=(const TapeDisplay&) = delete;

    LineListBox* ListBox;
    QPushButton* SaveButton;     // "Сохранить"
    QPushButton* SaveXmlButton;  // "Сохранить XML..."
    QPushButton* JsonButton;     // "Экспорт в JSON..."
    QPushButton* CsvButton;      // "Экспорт в CSV..."
    QPushButton* AuditButton;    // "Проверка ленты"
    QPushButton* PrintButton;    // "Печать..."
    QPushButton* PreviewButton;  // "Просмотр печати..."

    // Renders the response `xml` for the document type `selector` (as RenderDocuments takes it)
    // and shows it. Throws what RenderTape throws for a response it cannot read; the display
    // and what it shows stay as they were then.
    void Show(std::string xml, int selector);
    // A tape the caller has loaded and rendered.
    void Show(LoadedTape tape, ShownTape display);
    // Renders the shown response again for another document type.
    void Render(int selector);
    // Shows nothing, and the buttons do nothing again.
    void Clear();
    bool empty() const { return !shown_; }

    void SaveText();
    void SaveXml();
    void SaveJson();
    void SaveCsv();
    // The tape check of the documents shown, in its window titled "Проверка ленты - `subject`".
    void Audit(const QString& subject);

    rq& Model() { return model_; }
    const std::string& Xml() const { return xml_; }
    // The window of the last check, or null before the first.
    LinesWindow* AuditWindow() { return audit_.get(); }

  private:
    // The save dialog for `suffix` files; writes `bytes` atomically and reports a failure.
    void SaveAs(const char* suffix, const std::string& bytes);
    void Shown();

    UiServices& ui_;
    QWidget& window_;
    bool shown_ = false;
    std::string xml_;  // the response's bytes
    rq model_;
    ExactNumbers numbers_;
    std::unique_ptr<LinesWindow> audit_;
};

}  // namespace tavrelo
