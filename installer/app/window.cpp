// The installer's one window, built in code: icon, headline, detail, the link to the web
// control page, the wallpaper box with its progress and note, and the button row.
#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "installer/app/app.h"
#include "installer/app/wrapping_label.h"
#include "installer/words/words.h"
#include "platform/process/process.h"

namespace marquo::installer {
namespace {

constexpr int ICON_SIZE = 64;

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

QLabel* wrapping(const std::string& content) {
  auto* label = new QLabel;
  WrappingLabel::style(*label);
  WrappingLabel::setText(*label, content);
  return label;
}

// Sizes here are in points, so the headline follows the screen's font scaling, unlike the pixel
// widths used for wrapping.
QLabel* headline(const QString& content) {
  auto* label = new QLabel(content);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPointSizeF(18);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

// The web control page as a link; it opens in the user's browser, and only as https.
QLabel* webLink() {
  // The address is escaped both as the attribute and as the shown text, so a quote or an ampersand
  // in it cannot break the markup of the rich-text label.
  const QString address = "https://" + text(Words::web());
  auto* label = new QLabel("<a href=\"" + address.toHtmlEscaped() + "\">" +
                           text(Words::web()).toHtmlEscaped() + "</a>");
  QFont font = label->font();
  font.setPointSizeF(13);
  label->setFont(font);
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::TextBrowserInteraction);
  // The label is not told to open external links itself, which is why Qt emits this signal and the
  // address goes through `process::openAddress`.
  QObject::connect(label, &QLabel::linkActivated,
                   [](const QString& link) { process::openAddress(link.toStdString()); });
  return label;
}

QLabel* icon() {
  auto* label = new QLabel;
  QIcon image = QApplication::windowIcon();
  // Without a window icon the pixmap would be empty, so the style's desktop icon takes its place.
  if (image.isNull()) image = QApplication::style()->standardIcon(QStyle::SP_DesktopIcon);
  label->setPixmap(image.pixmap(ICON_SIZE, ICON_SIZE));
  label->setFixedSize(ICON_SIZE, ICON_SIZE);
  // `QIcon::pixmap` may return a smaller picture than asked for; scaling fills the fixed square.
  label->setScaledContents(true);
  return label;
}

}  // namespace

// Reads `mSelection`, so the copy and the selection must be over before the call. It also creates
// `mWall`, which the launch uses straight afterwards.
void App::buildWindow(const std::optional<std::string>& copyError) {
  const Words& t = Words::now();
  const bool selected = mSelection == Selection::Selected;

  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  texts->addWidget(headline(text(selected ? t.done : t.almost)));
  // A copy error wins over the other texts; the selection is not tried after a failed copy, so the
  // headline is then `almost`.
  texts->addWidget(wrapping(copyError ? *copyError : selected ? t.link : t.choose));
  QLabel* link = webLink();
  link->setVisible(selected);
  texts->addWidget(link);
  // The 8 pixels added here join the layout's own spacing of 8, for a gap of 16 above the
  // wallpaper group.
  texts->addSpacing(16 - texts->spacing());

  auto* group = new QVBoxLayout;
  group->setSpacing(6);
  mWall = new QCheckBox(text(t.wall));
  // `clicked` reports the user's clicks but not `setChecked`, so the automatic tick and the untick
  // after a failure do not start a step from here.
  QObject::connect(mWall, &QCheckBox::clicked, [this] { setWallpaper(); });
  group->addWidget(mWall);
  mBar->setTextVisible(false);
  mBar->setFixedWidth(WrappingLabel::WIDTH);
  mBar->hide();
  // The window becomes the parent of the bar and the note while the App's pointers keep owning
  // them. Being declared after `mWindow`, they are destroyed first and leave its list of children,
  // so neither is deleted twice.
  group->addWidget(mBar.get());
  WrappingLabel::style(*mWallNote);
  mWallNote->hide();
  group->addWidget(mWallNote.get());
  texts->addLayout(group);
  texts->addStretch();

  auto* top = new QHBoxLayout;
  top->setSpacing(16);
  top->addWidget(icon(), 0, Qt::AlignTop);
  top->addLayout(texts, 1);

  auto* close = new QPushButton(text(t.close));
  auto* again = new QPushButton(text(t.preview));
  again->setVisible(selected);
  QObject::connect(again, &QPushButton::clicked, [this] { preview(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(again);
  buttons->addWidget(close);

  mWindow = std::make_unique<QWidget>();
  // Widgets added to the nested layouts so far have no parent; they get the window as theirs when
  // those layouts are added to this one.
  auto* content = new QVBoxLayout(mWindow.get());
  content->setSpacing(20);
  content->setContentsMargins(24, 24, 24, 20);
  content->addLayout(top);
  content->addLayout(buttons);
  // Closing the window, by its title bar or the Close button, quits the program.
  QObject::connect(close, &QPushButton::clicked, mWindow.get(), &QWidget::close);
  close->setDefault(true);
  // Qt gives a default button its Return key only inside a dialog, and this window is a plain
  // widget, so the shortcut supplies it.
  auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), mWindow.get());
  QObject::connect(enter, &QShortcut::activated, mWindow.get(), &QWidget::close);
  mWindow->setWindowTitle("Marquo!");
  mWindow->setMinimumWidth(480);
  // The height of 10 is only a start that `fit` replaces; it must do so before the centring below,
  // which uses the final size.
  mWindow->resize(480, 10);
  fit();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = mWindow->frameGeometry();
    // The available area leaves out panels and docks. In one of 1920x1040 at the origin, a frame
    // of 480x400 lands at (720, 320).
    frame.moveCenter(screen->availableGeometry().center());
    mWindow->move(frame.topLeft());
  }
  mWindow->show();
  mWindow->raise();
  mWindow->activateWindow();
}

}  // namespace marquo::installer
