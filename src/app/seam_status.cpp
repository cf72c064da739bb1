#include "app/seam_status.h"

#include "image/seam_score.h"

#include <QLabel>

namespace cpx {

SeamStatus::SeamStatus(QLabel* label) : QObject(label), m_label(label) {}

SeamStatus::~SeamStatus()
{
    abandon();
}

void SeamStatus::abandon()
{
    if (m_job)
        m_job->abandoned = true;
    // Quick: the work looks at the flag before each band of rows.
    if (m_worker.joinable())
        m_worker.join();
    m_job.reset();
}

void SeamStatus::show(const Bitmap& picture)
{
    const ChangeStamp stamp = picture.changeStamp();
    if (stamp == m_stamp)
        return;
    abandon();
    m_stamp = stamp;
    if (picture.isEmpty()) {
        m_label->clear();
        return;
    }
    if (static_cast<long long>(picture.width()) * picture.height() <= scoredAtOnceUpTo) {
        showScore(seamScore(picture));
        return;
    }
    m_label->setText("Seam …");
    // The job holds its own share of the pixels: a later write to the picture copies them.
    m_job = std::make_shared<Job>();
    m_job->picture = picture;
    m_job->stamp = stamp;
    m_worker = std::thread([this, job = m_job] {
        const std::optional<double> score = seamScore(job->picture, job->abandoned);
        if (!score)
            return;
        // The window joins this thread before the label goes, so the call finds it alive.
        QMetaObject::invokeMethod(
            this, [this, job, score = *score] {
                if (job == m_job && job->stamp == m_stamp && !job->abandoned)
                    showScore(score);
            },
            Qt::QueuedConnection);
    });
}

void SeamStatus::showScore(double score)
{
    m_label->setText(QString("Seam %1").arg(score, 0, 'f', 4));
}

} // namespace cpx
