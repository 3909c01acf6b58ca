/*
 * Builds the controls of three design dialogs in code, one function per dialog. A function sets
 * the title and layout, creates its widgets as children of the dialog, which then owns them, and
 * registers those with an id through SetDlgItem so that they can be found again by number. The
 * functions load no data and connect no handlers themselves.
 */
#include "export/DesignTemplates.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "export/HtmlExportStrings.h"

namespace HtmlExportUI {

using framework::ui::IDCANCEL;
using framework::ui::IDOK;

void BuildSaveDesignTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("Save Design"));
  auto* layout = new QVBoxLayout(&d);
  layout->addWidget(new QLabel(QStringLiteral("Save these settings as a design named:"), &d));
  auto* name = new QLineEdit(&d);
  d.SetDlgItem(ids::kSaveDesignName, name);
  layout->addWidget(name);
  // Made without a parent: addLayout below hands the row to the dialog's layout. The stretch comes
  // first and takes the spare width, which keeps the buttons at the right edge.
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(d.AddPushButton(IDOK, QStringLiteral("OK")));
  row->addWidget(d.AddPushButton(IDCANCEL, QStringLiteral("Cancel")));
  layout->addLayout(row);
  d.resize(320, 120);
}

void BuildViewDesignTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("View Design"));
  auto* layout = new QVBoxLayout(&d);
  auto* tree = new QTreeWidget(&d);
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  d.SetDlgItem(ids::kSettingsTree, tree);
  layout->addWidget(tree, 1);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(d.AddPushButton(IDOK, QStringLiteral("Close")));
  layout->addLayout(row);
  d.resize(420, 460);
}

void BuildDesignPageTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("Design"));
  auto* layout = new QVBoxLayout(&d);
  layout->addWidget(new QLabel(QStringLiteral("Start the export from:"), &d));
  // Both radio buttons have the dialog as parent, and Qt makes radio buttons of one parent
  // exclusive, so checking one clears the other without a button group.
  auto* byDefault = new QRadioButton(QStringLiteral("The default settings"), &d);
  auto* saved = new QRadioButton(QStringLiteral("A saved design:"), &d);
  d.SetDlgItem(ids::kDefaultDesignRadio, byDefault);
  d.SetDlgItem(ids::kSavedDesignRadio, saved);
  layout->addWidget(byDefault);
  layout->addWidget(saved);
  auto* body = new QHBoxLayout();
  auto* list = new QListWidget(&d);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  d.SetDlgItem(ids::kDesignList, list);
  body->addWidget(list, 1);
  auto* buttons = new QVBoxLayout();
  auto* remove = new QPushButton(QStringLiteral("Delete"), &d);
  auto* view = new QPushButton(QStringLiteral("View..."), &d);
  // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter could then press
  // Delete or View by accident.
  remove->setAutoDefault(false);
  view->setAutoDefault(false);
  d.SetDlgItem(ids::kDeleteDesign, remove);
  d.SetDlgItem(ids::kViewDesign, view);
  buttons->addWidget(remove);
  buttons->addWidget(view);
  buttons->addStretch(1);
  body->addLayout(buttons);
  layout->addLayout(body, 1);
}

}  // namespace HtmlExportUI
