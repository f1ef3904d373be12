#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "app/line_list.h"
#include "app/lines_window.h"
#include "app/tape_display.h"
#include "model/document.h"
#include "platform/qt/ui_services.h"

namespace tavrelo {

// The tape viewer: a saved control-tape response (a "temp.xml", an exported or archived tape)
// shown without the register, as the request window shows a retrieval, with the same document
// type selector; saved as text, as raw XML, exported as JSON or CSV, and checked.
class ViewerWindow : public QWidget {
  public:
    explicit ViewerWindow(UiServices& ui, QWidget* parent = nullptr);
    ~ViewerWindow() override;

    QLabel* Label1;         // "Тип документа"
    QComboBox* ComboBox1;   // the document types of the request window
    QLabel* Label2;         // the file shown
    LineListBox* ListBox2;  // the rendered documents
    QPushButton* SaveButton;
    QPushButton* SaveXmlButton;
    QPushButton* JsonButton;
    QPushButton* CsvButton;
    QPushButton* AuditButton;
    QPushButton* PrintButton;
    QPushButton* PreviewButton;
    QPushButton* CloseButton;

    // Reads and shows the tape in `path`. A file that cannot be read or is no control tape is
    // reported in a message box and changes nothing; returns whether the tape is shown.
    bool OpenFile(const std::filesystem::path& path);

    void ComboBox1Change();
    void SaveText();
    void SaveXml();
    void SaveJson();
    void SaveCsv();
    void Audit();

    const std::filesystem::path& FileName() const { return file_; }
    rq& Model() { return tape_->Model(); }
    // The window of the last check, or null before the first.
    LinesWindow* AuditWindow() { return tape_->AuditWindow(); }

  private:
    void Handle(void (ViewerWindow::*handler)());

    UiServices& ui_;
    std::filesystem::path file_;
    // The display with its buttons, and the file's bytes and documents.
    std::unique_ptr<TapeDisplay> tape_;
};

}  // namespace tavrelo
