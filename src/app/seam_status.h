#pragma once

#include "image/bitmap.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

class QLabel;

namespace cpx {

// The status bar's seam score, computed once for each state of the picture shown (its change
// stamp tells when the pixels changed). A picture that takes longer than about a millisecond
// or two is scored on a thread of its own, abandoned when the picture changes again; until its
// score is ready the label shows "Seam …".
class SeamStatus : public QObject {
    Q_OBJECT
public:
    explicit SeamStatus(QLabel* label);
    ~SeamStatus() override;

    void show(const Bitmap& picture);

    // Pictures of more pixels than this are scored off the GUI thread.
    static constexpr long long scoredAtOnceUpTo = 1LL << 22;

private:
    struct Job {
        Bitmap picture;
        ChangeStamp stamp = 0;
        std::atomic<bool> abandoned{false};
    };
    void abandon();
    void showScore(double score);

    QLabel* m_label;
    ChangeStamp m_stamp = 0; // of the picture the label is about; 0 for none
    std::shared_ptr<Job> m_job;
    std::thread m_worker;
};

} // namespace cpx
