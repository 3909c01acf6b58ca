/*
 * Runs a three-page wizard modally and checks how its buttons follow the active page. The wizard
 * blocks in its modal loop, so the checks are posted beforehand and run inside it. They move on
 * both by the Next button and by a choice in the page tree, since either way must leave Back and
 * Next in the right state.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/CPWizardBase.h"
#include "app/tests/AppFixture.h"

namespace {

class Page : public framework::ui::CXHelpPropertyPage {
public:
  explicit Page(const QString& caption) : CXHelpPropertyPage(300) { SetCaption(caption); }
};

TEST(Wizard, BackIsOffOnTheFirstPageAndNextOnTheLastAlsoAfterAChoiceInTheTree) {
  app_test::Registrations registrations;
  CPWizardBase wizard(QStringLiteral("Wizard"), nullptr);
  Page a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
  for (Page* p : {&a, &b, &c}) wizard.AddPage(p);
  // Posted before DoModal(), so it runs once the modal loop has started.
  QTimer::singleShot(0, &wizard, [&] {
    // The row reads Cancel, Back, Next, Finish; OK and Apply are gone.
    QStringList row;
    QHBoxLayout* layout = wizard.ButtonRow();
    for (int i = 0; i < layout->count(); ++i)
      if (auto* button = qobject_cast<QPushButton*>(layout->itemAt(i)->widget()); button && !button->isHidden())
        row << button->text();
    EXPECT_EQ(row, (QStringList{QStringLiteral("Cancel"), QStringLiteral("< Back"), QStringLiteral("Next >"),
                                QStringLiteral("Finish")}));
    EXPECT_FALSE(wizard.Button(framework::ui::IDOK)->isEnabled());
    EXPECT_FALSE(wizard.m_btnBack->isEnabled());
    EXPECT_TRUE(wizard.m_btnNext->isEnabled());

    wizard.m_btnNext->click();
    EXPECT_EQ(wizard.GetActiveIndex(), 1);
    EXPECT_TRUE(wizard.m_btnBack->isEnabled());
    EXPECT_TRUE(wizard.m_btnNext->isEnabled());

    auto* tree = wizard.findChild<QTreeWidget*>(QStringLiteral("PageTree"));
    tree->setCurrentItem(tree->topLevelItem(2));  // a choice in the tree
    EXPECT_EQ(wizard.GetActiveIndex(), 2);
    EXPECT_FALSE(wizard.m_btnNext->isEnabled());
    EXPECT_TRUE(wizard.m_btnBack->isEnabled());
    wizard.m_btnNext->click();  // nothing on the last page
    EXPECT_EQ(wizard.GetActiveIndex(), 2);

    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_FALSE(wizard.m_btnBack->isEnabled());
    wizard.m_btnFinish->click();
  });
  // Returns only because the posted steps end by clicking Finish, whose id is the result.
  EXPECT_EQ(wizard.DoModal(), CPWizardBase::ID_WIZFINISH);
}

}  // namespace
