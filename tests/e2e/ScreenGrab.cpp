// Saves what the screen of $DISPLAY shows, as a person would see it:
//   wevo-screen-grab OUT.png                  the whole screen
//   wevo-screen-grab OUT.png --window ID      one top-level window (an X window id, as xdotool prints)
//   wevo-screen-grab OUT.png --find PICTURE   the first place on the screen that shows PICTURE,
//                                             found by its top-left corner, PICTURE's size
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

constexpr int CORNER = 24;

// The top-left of the first place where the corner of picture stands in screen, or (-1, -1).
QPoint FindPicture(const QImage& screen, const QImage& picture)
{
  const QImage corner = picture.copy(0, 0, CORNER, CORNER);
  for (int y = 0; y + picture.height() <= screen.height(); ++y) {
    for (int x = 0; x + picture.width() <= screen.width(); ++x) {
      bool bMatch = true;
      for (int cy = 0; bMatch && cy < CORNER; ++cy) {
        for (int cx = 0; bMatch && cx < CORNER; ++cx)
          bMatch = (screen.pixel(x + cx, y + cy) & 0xFFFFFF) == (corner.pixel(cx, cy) & 0xFFFFFF);
      }
      if (bMatch)
        return {x, y};
    }
  }
  return {-1, -1};
}

} // namespace

int main(int argc, char* argv[])
{
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption windowOption(QStringLiteral("window"), QStringLiteral("X window id"),
                                        QStringLiteral("ID"));
  const QCommandLineOption findOption(QStringLiteral("find"), QStringLiteral("picture to find"),
                                      QStringLiteral("PICTURE"));
  parser.addOptions({windowOption, findOption});
  parser.addPositionalArgument(QStringLiteral("OUT.png"), QStringLiteral("where the picture goes"));
  parser.process(app);
  if (parser.positionalArguments().size() != 1 || !QGuiApplication::primaryScreen())
    return 2;

  const WId window = parser.isSet(windowOption) ? parser.value(windowOption).toULongLong() : 0;
  QImage image =
      QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
  if (parser.isSet(findOption)) {
    const QImage picture = QImage(parser.value(findOption)).convertToFormat(QImage::Format_RGB32);
    const QPoint ptAt = picture.isNull() ? QPoint(-1, -1) : FindPicture(image, picture);
    if (ptAt.x() < 0)
      return 1;
    image = image.copy(QRect(ptAt, picture.size()));
  }
  return image.save(parser.positionalArguments().first()) ? 0 : 1;
}
