/*
 * Builds a fixed-size About dialog that plays two picture fades one after the other and then shows
 * a bordered credits panel with clickable lines. A show asked for by the program centres the
 * dialog and posts a custom event; its handler starts the first fade, whose end signal pauses,
 * hides it and starts the second, and that one's end shows the panel. Hiding hides the panel and
 * second fade and resets the credits font. setPause replaces the pause used by the dialog and both
 * fades.
 */
#include "about_window.h"

#include "fade_label.h"
#include "project_info.h"
#include "widgets/fonts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

// The pictures live in this static library, whose unreferenced parts the linker drops; the
// resource initialiser cannot be called from inside a namespace.
static void initAboutResources()
{
    // Registers the compiled about resources so the :/about/ paths below can be loaded.
    Q_INIT_RESOURCE(about);
}

namespace cpx {

namespace {

const QColor silver(192, 192, 192);
const QColor purple(128, 0, 128);
const QColor bevelLight(255, 255, 255);
const QColor bevelShadow(128, 128, 128);

// Offset from QEvent::User, where Qt leaves event types to applications.
QEvent::Type startEventType() { return static_cast<QEvent::Type>(QEvent::User + AboutWindow::startMessage); }

// Changes WindowText in a copy of the widget's palette and sets the copy back.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Names, centres and colours a label, returning it so a new label is set up in one expression.
QLabel* creditLine(QLabel* label, const char* name, const QColor& color)
{
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    setTextColor(label, color);
    return label;
}

// Adds a pointing-hand cursor and shows the address as a tooltip; the caller connects clicked.
LinkLabel* linkLine(QWidget* parent, const char* name, const QString& text, const QColor& color, const QString& address)
{
    auto* label = new LinkLabel(text, parent);
    creditLine(label, name, color);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(address);
    return label;
}

} // namespace

// Emits clicked only for a left-button release inside the label, so dragging off before release
// cancels.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

// frame draws width one-pixel rings, shrinking r by a pixel a side after each, so every call draws
// inside the last; the three take borderWidth + 2 * bevelWidth a side, which the credits layout's
// inset clears by 2 more pixels.
void CreditsPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect r = rect();
    painter.fillRect(r, Qt::black);
    // A single black border, then the lowered outer bevel, then the raised inner one.
    auto frame = [&](const QColor& topLeft, const QColor& bottomRight, int width) {
        for (int i = 0; i < width; ++i) {
            painter.setPen(topLeft);
            painter.drawLine(r.left(), r.top(), r.right(), r.top());
            painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
            painter.setPen(bottomRight);
            painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
            painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            r.adjust(1, 1, -1, -1);
        }
    };
    frame(Qt::black, Qt::black, borderWidth);
    frame(bevelShadow, bevelLight, bevelWidth);
    frame(bevelLight, bevelShadow, bevelWidth);
}

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent)
{
    initAboutResources();
    setObjectName(QStringLiteral("fAbout"));
    setWindowTitle(QString::fromLatin1(project::name));
    setFont(standardFont());
    setFixedSize(256, 184);
    // Keeps a title and close button; the last hint asks Windows for a fixed-size dialog frame.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // First fade, plasma title into marble title; both fades start hidden until the sequence shows
    // them.
    m_hf2 = new ChromaFade(this);
    m_hf2->setObjectName(QStringLiteral("hf2"));
    m_hf2->setGeometry(0, 0, 256, 185);
    m_hf2->hide();
    m_hf2->setPicFrom(QImage(QStringLiteral(":/about/plasma_title.jpg")));
    m_hf2->setPicTo(QImage(QStringLiteral(":/about/marble_title.jpg")));
    m_hf2->setColorFrom(silver);
    m_hf2->setColorTo(silver);
    m_hf2->setDisolvRate(40);
    m_hf2->setBlendRate(200);
    m_hf2->setAutoReverse(true);
    connect(m_hf2, &ChromaFade::blendEnded, this, &AboutWindow::hf2End);

    // Second fade, rippled gradient into fire plasma; its end shows the credits.
    m_chromaFade1 = new ChromaFade(this);
    m_chromaFade1->setObjectName(QStringLiteral("ChromaFade1"));
    m_chromaFade1->setGeometry(0, 0, 257, 185);
    m_chromaFade1->hide();
    m_chromaFade1->setPicFrom(QImage(QStringLiteral(":/about/rippled_gradient.bmp")));
    m_chromaFade1->setPicTo(QImage(QStringLiteral(":/about/fire_plasma.jpg")));
    m_chromaFade1->setDisolvRate(50);
    m_chromaFade1->setBlendRate(200);
    m_chromaFade1->setAutoReverse(true);
    connect(m_chromaFade1, &ChromaFade::blendEnded, this, &AboutWindow::ChromaFade1End);

    // Hidden until the second fade ends; FormHide sets the same 8-point font again.
    m_panel1 = new CreditsPanel(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setGeometry(3, 4, 249, 177);
    m_panel1->hide();
    QFont creditsFont = m_panel1->font();
    creditsFont.setPointSize(8);
    m_panel1->setFont(creditsFont);

    const QString webPage = QString::fromLatin1(project::webPage);
    const QString mail = QString::fromLatin1(project::mailAddress);

    // Product name with major and minor version, bold at 1.5 times the panel font.
    auto* product = creditLine(new QLabel(QStringLiteral("%1 v%2.%3").arg(QString::fromLatin1(project::name))
                                              .arg(project::versionMajor).arg(project::versionMinor), m_panel1),
                               "lblProduct", QColor(Qt::blue));
    QFont productFont = product->font();
    productFont.setBold(true);
    productFont.setPointSizeF(productFont.pointSizeF() * 1.5);
    product->setFont(productFont);

    auto* maker = linkLine(m_panel1, "lblMaker", tr("Made by the Chromaplex project"), QColor(Qt::red), webPage);
    connect(maker, &LinkLabel::clicked, this, &AboutWindow::openWebPage);

    // The fading caption carries the mail address; clicking it opens a mail message.
    m_label2 = new FadeLabel(m_panel1);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setCaption(tr("Written by the Chromaplex team"));
    m_label2->setColor(Qt::white);
    m_label2->setBackColor(Qt::black);
    m_label2->setAlignment(Qt::AlignCenter);
    setTextColor(m_label2, Qt::red);
    m_label2->setCursor(Qt::PointingHandCursor);
    m_label2->setToolTip(mail);
    connect(m_label2, &FadeLabel::clicked, this, &AboutWindow::openMail);

    auto* thanks = creditLine(new QLabel(tr("The Following People Deserve Thanks:"), m_panel1), "lblThanks", purple);
    auto* name1 = creditLine(new QLabel(tr("The Qt Project"), m_panel1), "lblName1", QColor(Qt::blue));
    auto* name2 = creditLine(new QLabel(tr("The libjpeg-turbo Project and the IJG"), m_panel1), "lblName2", QColor(Qt::blue));
    auto* name3 = creditLine(new QLabel(tr("The GoogleTest Authors"), m_panel1), "lblName3", QColor(Qt::blue));
    auto* group = linkLine(m_panel1, "lblGroup", QString::fromLatin1(project::webPageShort), QColor(Qt::green), webPage);
    setTextColor(group, QColor(0, 255, 0));
    connect(group, &LinkLabel::clicked, this, &AboutWindow::openWebPage);

    auto* layout = new QVBoxLayout(m_panel1);
    const int inset = CreditsPanel::borderWidth + 2 * CreditsPanel::bevelWidth + 2;
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    layout->addWidget(product);
    layout->addWidget(maker);
    layout->addSpacing(4);
    layout->addWidget(m_label2, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(thanks);
    layout->addWidget(name1);
    layout->addWidget(name2);
    layout->addWidget(name3);
    layout->addSpacing(6);
    layout->addWidget(group);
}

// Kept for wait and handed to both fades, so all three pause the same way.
void AboutWindow::setPause(ChromaFade::Pause pause)
{
    m_pause = pause;
    m_hf2->setPause(pause);
    m_chromaFade1->setPause(pause);
}

void AboutWindow::setFrameInterval(int milliseconds)
{
    m_hf2->setFrameInterval(milliseconds);
    m_chromaFade1->setFrameInterval(milliseconds);
}

// Spontaneous events come from the window system, such as restoring a minimized window, so only a
// show the program asks for starts the sequence; hideEvent does the same.
void AboutWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void AboutWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

// Moves the frame's centre onto the available area's centre: a frame centred at (400, 300) on an
// area centred at (960, 520) moves by (560, 220).
void AboutWindow::FormShow()
{
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    // Posted, so that the window is drawn before the first fade starts.
    QCoreApplication::postEvent(this, new QEvent(startEventType()));
}

void AboutWindow::customEvent(QEvent* event)
{
    if (event->type() == startEventType())
        startSequence();
    else
        QDialog::customEvent(event);
}

// Runs pending events first so the window has been painted.
void AboutWindow::startSequence()
{
    QCoreApplication::processEvents();
    // The window may have been closed before the message arrived.
    if (!isVisible())
        return;
    m_hf2->show();
    m_hf2->blend();
}

// Pauses 1000 ms after the first fade; visibility is checked after the pause so a closed window
// does not start the second fade.
void AboutWindow::hf2End()
{
    wait(1000);
    m_hf2->hide();
    if (!isVisible())
        return;
    m_chromaFade1->show();
    m_chromaFade1->blend();
}

void AboutWindow::ChromaFade1End()
{
    if (isVisible())
        m_panel1->show();
}

// Restores the 8-point credits font so the next showing begins as the first did.
void AboutWindow::FormHide()
{
    m_panel1->hide();
    QFont creditsFont = m_panel1->font();
    creditsFont.setPointSize(8);
    m_panel1->setFont(creditsFont);
    m_chromaFade1->hide();
}

// Without a pause hook, msleep blocks the calling thread for the whole time.
void AboutWindow::wait(int milliseconds)
{
    if (m_pause)
        m_pause(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void AboutWindow::openWebPage()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(project::webPage)));
}

void AboutWindow::openMail()
{
    // The mailto: prefix makes the desktop open a mail program addressed to the project.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(project::mailAddress)));
}

} // namespace cpx
