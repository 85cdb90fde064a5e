// The schedulers of one runtime and how they hook into its frame loop: tasks resume in the Tasks
// phase, routines step in the Routines phase and stop with their object, and at teardown nothing
// resumes any more before the objects go; the frames go after them.
#include "engine/core/Runtime.h"
#include "engine/tasks/Cancellation.h"
#include "engine/tasks/Routine.h"
#include "engine/tasks/Task.h"

namespace engine {
namespace {

struct Schedulers : FrameSystem, ObjectHooks {
    TaskScheduler tasks;
    RoutineScheduler routines;
    bool hooked = false;

    void Tick(Phase phase) override {
        if (phase == Phase::Tasks)
            tasks.Tick();
        else
            routines.Tick();
    }
    void ObjectStopped(SceneObject& obj) override { routines.StopAllOnObject(&obj); }
    void ComponentDestroyed(Component& c) override { routines.StopAll(&c); }
    void BeforeTeardown() override {
        tasks.Clear();
        routines.Clear();
    }
    void AfterObjectsGone() override { tasks.frames().DestroyAll(); }
};

Schedulers& Of(Runtime& rt) {
    Schedulers& s = rt.State<Schedulers>();
    if (!s.hooked) {
        s.hooked = true;
        rt.AddSystem(Phase::Tasks, &s);
        rt.AddSystem(Phase::Routines, &s);
        rt.AddObjectHooks(&s);
    }
    return s;
}

} // namespace

TaskScheduler& Runtime::tasks() {
    return Of(*this).tasks;
}
RoutineScheduler& Runtime::routines() {
    return Of(*this).routines;
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return Runtime::Current().routines().Start(this, std::move(routine));
}
void Component::StopCoroutine(const RoutineHandle& handle) {
    Runtime::Current().routines().Stop(handle);
}
void Component::StopAllCoroutines() {
    Runtime::Current().routines().StopAll(this);
}

CancellationToken GetCancellationTokenOnDestroy(SceneObject& obj) {
    return CancellationToken(obj.DestroyCancelState());
}
CancellationToken GetCancellationTokenOnDestroy(const Component& c) {
    return GetCancellationTokenOnDestroy(c.gameObject());
}

} // namespace engine
