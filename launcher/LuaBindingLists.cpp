// The lists' contents. Names are this system's full names; an element with
// no counterpart here keeps a name of the same form and is skipped.
#include "launcher/LuaBindingLists.h"

using engine::script::BindingList;
using engine::script::BlackListEntry;

const std::vector<std::string> ExampleGenConfig::LuaCallHost = {
    "lang.Object",  // no counterpart
    "engine.Object",
    "engine.Vector2",
    "engine.Vector3",
    "engine.Vector4",     // no counterpart
    "engine.Quaternion",  // no counterpart
    "engine.Color",
    "engine.Ray",     // no counterpart
    "engine.Bounds",  // no counterpart
    "engine.Ray2D",   // no counterpart
    "engine.Time",
    "engine.SceneObject",
    "engine.Component",
    "engine.Behaviour",
    "engine.Transform",
    "engine.Resources",       // no counterpart
    "engine.TextResource",       // no counterpart
    "engine.Keyframe",        // no counterpart
    "engine.AnimationCurve",  // no counterpart
    "engine.AnimationClip",
    "engine.ScriptBehaviour",  // no counterpart
    "engine.ParticleSystem",
    "engine.SkinnedMeshRenderer",  // no counterpart
    "engine.Renderer",
    "engine.DownloadObject",  // not exported: the Lua host fetches its own bundle
    "engine.WebForm",         // no counterpart
    "engine.Light",           // no counterpart
    "engine.Math",            // no counterpart
    "lang.List<int>",         // no counterpart
    "engine.Action<string>",
    "engine.QualitySettings",  // no counterpart
    "engine.Log",
    "engine.Tweens",
    "engine.Tween",
    "engine.TweenSequence",  // no counterpart
    "engine.TweenShortcuts",            // no counterpart
    "engine.TweenShortcutsGeneration1",  // no counterpart
    "engine.TweenShortcutsGeneration2",  // no counterpart
    "engine.TweenShortcutsGeneration3",  // no counterpart
    "engine.TweenShortcutsExtended",     // no counterpart
    "engine.TweenSettingsExtensions",    // no counterpart
    "engine.Tweener",                    // no counterpart
};

const std::vector<std::string> ExampleGenConfig::HostCallLua = {
    "engine.Action",
    "engine.Func<double,double,double>",
    "engine.Action<string>",
    "engine.Action<double>",
    "engine.Action<int>",
    "engine.Action<uint>",
    "engine.Action<object>",
    "engine.Action<bool>",
    "engine.Callback",
    "engine.Callback<int>",
    "engine.Callback<uint>",
    "engine.Callback<bool>",
    "engine.Callback<string>",
    "engine.Callback<object>",
    "engine.Routine",  // no counterpart: a routine's body is host code
    "engine.TweenCallback",
};

const std::vector<BlackListEntry> ExampleGenConfig::BlackList = {
    {"lang.XmlNodeList", "ItemOf", {}},
    {"engine.DownloadObject", "movie", {}},
    {"engine.Texture", "alphaIsTransparency", {}},
    {"engine.Security", "GetChainOfTrustValue", {}},
    {"engine.CanvasRenderer", "onRequestRebuild", {}},
    {"engine.Light", "areaSize", {}},
    {"engine.Light", "lightmapBakeType", {}},
    {"engine.DownloadObject", "MovieTexture", {}},
    {"engine.DownloadObject", "GetMovieTexture", {}},
    {"engine.AnimatorOverrideController", "PerformOverrideClipListCleanup", {}},
    {"engine.Application", "ExternalEval", {}},
    {"engine.SceneObject", "networkView", {}},
    {"engine.Component", "networkView", {}},
    {"lang.FileInfo", "GetAccessControl", {"lang.AccessControlSections"}},
    {"lang.FileInfo", "SetAccessControl", {"lang.FileSecurity"}},
    {"lang.DirectoryInfo", "GetAccessControl", {"lang.AccessControlSections"}},
    {"lang.DirectoryInfo", "SetAccessControl", {"lang.DirectorySecurity"}},
    {"lang.DirectoryInfo", "CreateSubdirectory", {"lang.String", "lang.DirectorySecurity"}},
    {"lang.DirectoryInfo", "Create", {"lang.DirectorySecurity"}},
    {"engine.ScriptBehaviour", "runInEditMode", {}},
    {"engine.QualitySettings", "streamingMipmapsRenderersPerFrame", {}},
    {"engine.Light", "SetLightDirty", {}},
    {"engine.Light", "shadowRadius", {}},
    {"engine.Light", "shadowAngle", {}},
    {"GameDll.CardAction", "m_DebugLeaveStackZoneIndex", {}},
};

const std::vector<std::string> GameDllGenConfig::LuaCallHost = {
    "GamePlugin.OnClickHandlerParameter", "GamePlugin.OnClickHandler",      "GamePlugin.ActionParameter",
    "GamePlugin.OnCompleteCallBack",      "GamePlugin.ActionParameterInput", "GamePlugin.AnimFinishedCallBack",
};

const std::vector<std::string> GameDllGenConfig::HostCallLua = GameDllGenConfig::LuaCallHost;

const std::vector<BlackListEntry> GameDllGenConfig::BlackList = {{"GameDll.Util", "PlayAnimation", {}}};

const BindingList& ExampleGenConfig::List() {
  static const BindingList list{LuaCallHost, HostCallLua, BlackList};
  return list;
}

const BindingList& GameDllGenConfig::List() {
  static const BindingList list{LuaCallHost, HostCallLua, BlackList};
  return list;
}
