#!/usr/bin/python3
"""Writes the sample setup package into a folder:

    generate_package.py OUTPUT_DIR

AudioConfig.cfg, DefaultProfile.ini, the icon, bee.wav, the installer's
background picture, the skin tree (two skins, each at the top level and under
the three resolution folders), the language tree (English in 8-bit text,
Deutsch in UTF-16LE), a manual per language and the plug-in folder with the
effect switcher's AudioEffect.cfg and skin. The output is the same, byte for
byte, on every run. Folders that belong to the package are replaced; other
files in OUTPUT_DIR (the programs) are left alone.
"""
import concurrent.futures
import os
import shutil
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from velpkg import config, effectskin, inifile, keys, languages, media, skins, themes  # noqa: E402
from velpkg.skins import encode  # noqa: E402

BACKGROUND_SIZES = {"1920x1080": (1920, 1080), "1366x768": (1366, 768), "960x540": (960, 540), "": (800, 600)}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def render_skin(theme_name):
    th = next(t for t in themes.THEMES if t.name == theme_name)
    sb = skins.build_skin(th)
    return {"files": sb.files, "ini": sb.ini, "region": sb.region, "links": sb.link_files}


def render_background(res):
    return res, media.png_bytes(media.installer_background(*BACKGROUND_SIZES[res]))


def generate(out):
    out = os.path.abspath(out)
    os.makedirs(out, exist_ok=True)
    for folder in (config.SKIN_FOLDER, config.LANGUAGE_FOLDER, "Manual",
                   os.path.join(config.PLUGIN_FOLDER, config.EFFECT_APP, "Image"),
                   os.path.join(config.PLUGIN_FOLDER, config.VOICE_APP)):
        shutil.rmtree(os.path.join(out, folder), ignore_errors=True)

    try:
        with concurrent.futures.ProcessPoolExecutor(max_workers=3) as pool:
            skin_jobs = {t.name: pool.submit(render_skin, t.name) for t in themes.THEMES}
            bg_jobs = [pool.submit(render_background, r) for r in BACKGROUND_SIZES]
            rendered = {name: job.result() for name, job in skin_jobs.items()}
            backgrounds = dict(job.result() for job in bg_jobs)
    except (OSError, NotImplementedError, concurrent.futures.process.BrokenProcessPool):
        # No worker processes on this machine: render in this process.
        rendered = {t.name: render_skin(t.name) for t in themes.THEMES}
        backgrounds = dict(render_background(r) for r in BACKGROUND_SIZES)

    # Skins: top level and every resolution folder hold the same skin.
    skin_root = os.path.join(out, config.SKIN_FOLDER)
    for name, sk in rendered.items():
        for res in [""] + keys.RESOLUTION_FOLDERS:
            folder = os.path.join(skin_root, res, name)
            write(os.path.join(folder, "SkinSetting.ini"), inifile.encode_text(sk["ini"], "cp1252"))
            write(os.path.join(folder, keys.REGION_FILE), sk["region"])
            for fname, data in sk["files"].items():
                write(os.path.join(folder, fname), data)
        for fname, data in sk["links"].items():        # the 3D link pictures' own folder
            write(os.path.join(skin_root, name, "3D", fname), data)
    # The installer's background: per resolution folder, at the skin tree's
    # top and beside the installer.
    for res, data in backgrounds.items():
        write(os.path.join(skin_root, res, config.BACKGROUND_FILE), data)
    write(os.path.join(out, config.BACKGROUND_FILE), backgrounds[""])

    # Languages and manuals.
    for folder, _caption, encoding in languages.LANGUAGES:
        data = inifile.encode_text(languages.language_ini(folder), encoding)
        for res in [""] + keys.RESOLUTION_FOLDERS:
            write(os.path.join(out, config.LANGUAGE_FOLDER, res, folder, "Language.ini"), data)
        name, html = languages.manual_html(folder)
        write(os.path.join(out, "Manual", folder, name), html)

    write(os.path.join(out, "AudioConfig.cfg"),
          inifile.encode_text(config.audio_config(languages.LANGUAGES), "cp1252"))
    write(os.path.join(out, "DefaultProfile.ini"), inifile.encode_text(config.default_profile(), "cp1252"))
    write(os.path.join(out, config.ICON_FILE), media.ico_file())
    write(os.path.join(out, "bee.wav"), media.bee_wav())

    # Plug-ins: the effect switcher's settings and skin; the voice-effect
    # program's folder (its program comes from the installer).
    plug = os.path.join(out, config.PLUGIN_FOLDER)
    write(os.path.join(plug, config.EFFECT_APP, "AudioEffect.cfg"),
          inifile.encode_text(config.effect_config(), "cp1252"))
    gui, pictures = effectskin.build()
    write(os.path.join(plug, config.EFFECT_APP, "Image", "GUI.ini"), inifile.encode_text(gui, "cp1252"))
    for fname, img in pictures.items():
        write(os.path.join(plug, config.EFFECT_APP, "Image", fname), encode(img, fname.rsplit(".", 1)[1]))
    write(os.path.join(plug, config.VOICE_APP, "ReadMe.txt"),
          b"Folder of the voice-effect plug-in program; setup writes the program here.\r\n")


def main(argv):
    if len(argv) != 1:
        print(__doc__.strip())
        return 2
    generate(argv[0])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
