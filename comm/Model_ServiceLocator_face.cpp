// The shared AI request and reply object of the registry.
#include "Model_ServiceLocator.h"

#include <QPointer>

namespace {

Model_ServiceLocator::FaceOperateMaker &faceMaker()
{
    static Model_ServiceLocator::FaceOperateMaker maker;
    return maker;
}

struct SharedFace {
    Model_ServiceLocator::FaceOperateParts parts;
    QPointer<QObject> alive;
};

SharedFace &sharedFace()
{
    static SharedFace face;
    return face;
}

} // namespace

void Model_ServiceLocator::setFaceOperateMaker(FaceOperateMaker maker) { faceMaker() = std::move(maker); }

FaceOperateObj *Model_ServiceLocator::getFaceOperateObj(QObject *parent)
{
    SharedFace &shared = sharedFace();
    if (shared.alive)
        return shared.parts.face;
    shared.parts = FaceOperateParts();
    if (!faceMaker())
        return nullptr;
    shared.parts = faceMaker()(parent);
    shared.alive = shared.parts.object;
    return shared.parts.face;
}
