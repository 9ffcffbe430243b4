#include "gui/pictures/AboutBox.h"

#include "core/Version.h"
#include "gui/app/GuiStrings.h"
#include "gui/pictures/LinkLabel.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The controls lie on the picture, so they are placed on it in its own pixels.
constexpr QSize ABOUT_SIZE(329, 103);
constexpr QRect ABOUT_OK_RECT(270, 73, 48, 22);
constexpr QRect ABOUT_LINK_RECT(62, 72, 202, 16);
constexpr QRect ABOUT_VERSION_RECT(208, 10, 110, 44);
} // namespace

CAboutBox::CAboutBox(QWidget* pParent)
    : CPictureDlg(pParent), m_pLink(new CLinkLabel(this)), m_pVersion(new QLabel(this))
{
  setObjectName(QStringLiteral("aboutBox"));
  setWindowTitle(GuiString(IDS_ABOUT_TITLE));
  setFixedSize(ABOUT_SIZE);
  SetBitmap(QStringLiteral(":/pictures/about.bmp"), PICTURE_STRETCH);

  auto* pOk = new QPushButton(GuiString(IDS_ABOUT_OK), this);
  pOk->setObjectName(QStringLiteral("buttonOk"));
  pOk->setDefault(true);
  pOk->setGeometry(ABOUT_OK_RECT);
  connect(pOk, &QPushButton::clicked, this, &QDialog::accept);

  m_pVersion->setObjectName(QStringLiteral("editVersion"));
  m_pVersion->setGeometry(ABOUT_VERSION_RECT);
  m_pVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
  m_pVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_pVersion->setText(VersionText());

  m_pLink->setAlignment(Qt::AlignCenter);
  m_pLink->setGeometry(ABOUT_LINK_RECT);
  m_pLink->setText(QStringLiteral(WEVO_MAKER_URL));
  m_pLink->SetUrl(QString());
}

QString CAboutBox::VersionText()
{
  // The second line of the version block holds its comments, which this release leaves empty.
  return GuiString(IDS_ABOUT_VERSION) + QStringLiteral(WEVO_VERSION_STRING "\n");
}
