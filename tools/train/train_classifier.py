"""Trains one of the page classifiers on a generated set and exports it.

    /usr/bin/python3 train_classifier.py NETWORK TRAIN.npz[,TRAIN2.npz...] HELD.npz OUT_DIR [EPOCHS]

Writes the Caffe files below OUT_DIR at the network's place in the model tree and prints the
held-out confusion table. Fixed seeds; CPU only.
"""

import json
import os
import sys
import time

# Worker threads that wait passively: on a shared, oversubscribed machine spinning threads burn
# the time slices the other threads of the same step need (measured: about 7 times slower).
os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")

import cv2
import numpy as np
import torch
import torch.nn.functional as F

import export

ROTATION_WIDTHS = tuple(int(v) for v in os.environ.get("ROTATION_WIDTHS", "16,32,48,64,96,128").split(","))
ROTATION_STRIDES = tuple(int(v) for v in os.environ.get("ROTATION_STRIDES", "2,2,2,1,2,1").split(","))

# Per network: folder, weights file, input side, value scale, per-channel mean, classes, layers,
# training crop side (the networks are fully convolutional up to the global pooling, so they
# train on crops and run on the whole input).
NETWORKS = {
    # Rotation: text lines of the 512 window are 10-40 pixels high, letters 4-20; up and down differ
    # only in letter shapes (ascenders, descenders, serifs), so the network is wider than the others
    # with a stride-1 layer at an eighth of the input and pools over the whole window at the end.
    # It runs up to three times per page: about 17 ms per window single-threaded.
    "rotation": dict(folder="system/MobieNetRotate", weights="Caffe_MobileNet_V2_Rotate.caffemodel", side=512,
                     scale=0.017, mean=(241.9, 241.564, 241.591), classes=4,
                     widths=ROTATION_WIDTHS, strides=ROTATION_STRIDES, crop=160, augment=True,
                     upside_down_pairs=True),
    "pagetype": dict(folder="PluginsConfig/AdvancedPlugin/CaffeType", weights="MobileNet_V2_Classify_iter_20000.caffemodel",
                     side=224, scale=0.017, mean=(232.56367497, 233.57957314, 234.59433003), classes=5,
                     widths=(12, 24, 32, 48, 64), strides=(2, 2, 2, 2, 2), crop=224),
    "pagenumber": dict(folder="PluginsConfig/AdvancedPlugin/CaffeModel", weights="mobilenet_v2_96_pageNum_iter_20000.caffemodel",
                       side=96, scale=0.00392157, mean=(200.096, 200.096, 200.096), classes=2,
                       widths=(16, 32, 48, 64), strides=(2, 2, 2, 1), crop=96,
                       # A false page number is worse than a missed one: the search then reports
                       # a word of the text as the page's number.
                       class_weights=(1.0, 0.6)),
}


DARK_SCAN_SHARE = float(os.environ.get("TRAIN_DARK_SHARE", "0"))  # rotation crops given dark-scan levels


def augment_text(x, rng, side):
    """Scanner variation on grey text crops: text size, blur, contrast, noise, 1-bit scans."""
    out = np.empty((len(x), side, side), np.uint8)
    for i, img in enumerate(x):
        f = float(np.exp(rng.uniform(np.log(0.8), np.log(1.25))))
        if abs(f - 1.0) > 0.03:
            img = cv2.resize(img, None, fx=f, fy=f, interpolation=cv2.INTER_AREA if f < 1 else cv2.INTER_LINEAR)
        if img.shape[0] < side:
            pad = side - img.shape[0]
            img = cv2.copyMakeBorder(img, 0, pad, 0, pad, cv2.BORDER_REPLICATE)
        oy, ox = rng.integers(0, img.shape[0] - side + 1), rng.integers(0, img.shape[1] - side + 1)
        img = img[oy:oy + side, ox:ox + side].astype(np.float32)
        r = rng.random()
        if r < 0.2:
            img = cv2.GaussianBlur(img, (3, 3), rng.uniform(0.4, 1.0))
        # Ink and paper levels; a share of dark scans (paper down to grey 80, a contrast of 40 levels).
        if DARK_SCAN_SHARE > 0 and rng.random() < DARK_SCAN_SHARE:
            hi = rng.uniform(80, 200)
            lo = rng.uniform(0, min(90.0, hi - 40))
        else:
            lo, hi = rng.uniform(0, 90), rng.uniform(200, 255)
        img = lo + img * (hi - lo) / 255.0
        if rng.random() < 0.3:
            img = img + rng.normal(0, rng.uniform(2, 12), img.shape)
        if rng.random() < 0.1:
            img = np.where(img < rng.uniform(110, 170), 0.0, 255.0)
        out[i] = np.clip(img, 0, 255).astype(np.uint8)
    return out


def batch_tensor(x, net_config, rng, train):
    """uint8 images (N, H, W) or (N, H, W, 3) -> normalised float blob (N, 3, H, W)."""
    if train and net_config.get("augment"):
        x = augment_text(x, rng, net_config["crop"])
    elif train and net_config["crop"] < x.shape[1]:
        # Crop first: the networks train on crops of their input (see NETWORKS).
        c = net_config["crop"]
        oy, ox = rng.integers(0, x.shape[1] - c + 1), rng.integers(0, x.shape[2] - c + 1)
        x = x[:, oy:oy + c, ox:ox + c]
    t = torch.from_numpy(np.ascontiguousarray(x)).float()
    if t.dim() == 3:
        t = t.unsqueeze(1).expand(-1, 3, -1, -1)
    else:
        t = t.permute(0, 3, 1, 2)
    if train:
        # Paper tone and ink colour: each channel darkened a little towards a tint.
        tint = torch.from_numpy(rng.uniform(0.8, 1.0, size=(t.shape[0], 3, 1, 1))).float()
        tint[torch.from_numpy(rng.random(t.shape[0]) < 0.4)] = 1.0
        t = t * tint
    mean = torch.tensor(net_config["mean"]).view(1, 3, 1, 1)
    return ((t - mean) * net_config["scale"]).contiguous()


def evaluate(model, x, y, net_config, classes):
    """Confusion table (rows truth, columns answer) and the class probabilities of every image."""
    model.eval()
    conf = np.zeros((classes, classes), dtype=int)
    probs = []
    with torch.no_grad():
        for i in range(0, len(x), 16):
            p = torch.softmax(model(batch_tensor(x[i:i + 16], net_config, None, False)), 1).numpy()
            probs.append(p)
            for a, b in zip(y[i:i + 16], p.argmax(1)):
                conf[a, b] += 1
    return conf, np.concatenate(probs)


ROTATION_MIN_SCORE = 0.6  # the recogniser answers 0 below this


def rotation_page_answers(probs, y):
    """The recogniser's answer per page turn from its (upper, lower, whole) window answers."""
    def answer(p):
        return int(p.argmax()) if p.max() >= ROTATION_MIN_SCORE else 0
    conf = np.zeros((4, 4), dtype=int)
    for i in range(0, len(y) - 2, 3):
        upper, lower, whole = answer(probs[i]), answer(probs[i + 1]), answer(probs[i + 2])
        page = upper if upper == lower else (upper if whole == upper else lower)
        conf[y[i], page] += 1
    return conf


def main():
    net, train_path, held_path, out_dir = sys.argv[1:5]
    epochs = int(sys.argv[5]) if len(sys.argv) > 5 else 6
    # An epoch here is a fixed number of steps over a fresh shuffle, so the training time does
    # not grow with the size of the generated set.
    steps_per_epoch = int(os.environ.get("TRAIN_STEPS", "100"))
    net_config = NETWORKS[net]
    torch.manual_seed(22)
    rng = np.random.default_rng(22)
    torch.set_num_threads(int(os.environ.get("TRAIN_THREADS", "3")))
    # The training set may come in parts (comma-separated files).
    parts = [np.load(p) for p in train_path.split(",")]
    xt, yt = np.concatenate([p["x"] for p in parts]), np.concatenate([p["y"] for p in parts])
    held = np.load(held_path)
    xh, yh = held["x"], held["y"]
    model = export.SmallClassifier(net_config["widths"], net_config["strides"], net_config["classes"])
    if os.environ.get("TRAIN_RESUME"):
        # Continue from the weights of an earlier run (a longer training in stages).
        model.load_state_dict(torch.load(os.environ["TRAIN_RESUME"]))
    max_lr = float(os.environ.get("TRAIN_LR", "3e-3"))
    opt = torch.optim.AdamW(model.parameters(), lr=max_lr, weight_decay=1e-4)
    batch = int(os.environ.get("TRAIN_BATCH", "24"))
    steps = epochs * steps_per_epoch
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=max_lr, total_steps=steps, pct_start=0.15)
    start = time.time()
    step = 0
    for epoch in range(epochs):
        model.train()
        order = rng.permutation(len(xt))
        total, right, seen = 0.0, 0, 0
        for i in range(0, steps_per_epoch * batch, batch):
            if net_config.get("upside_down_pairs"):
                # Half the batch, then the same crops turned upside down: a crop of a page turned
                # k quarter turns, turned by two more, is a crop of the page turned k + 2. With
                # the same letters under both labels only the orientation of the letters can
                # tell them apart, which is what the network is slow to find on its own.
                half = np.sort(order[i % (len(order) - batch):][:batch // 2])
                xs = augment_text(xt[half], rng, net_config["crop"])
                xs = np.concatenate([xs, xs[:, ::-1, ::-1]])
                idx = np.concatenate([half, half])
                labels = np.concatenate([yt[half], (yt[half] + 2) % 4])
                xb = batch_tensor(xs, dict(net_config, augment=False, crop=xs.shape[1]), rng, True)
            else:
                idx = np.sort(order[i % (len(order) - batch):][:batch])
                labels = yt[idx]
                xb = batch_tensor(xt[idx], net_config, rng, True)
            weights = torch.tensor(net_config["class_weights"]) if "class_weights" in net_config else None
            logits = model(xb)
            loss = F.cross_entropy(logits, torch.from_numpy(labels).long(), weight=weights, label_smoothing=0.05)
            right += int((logits.argmax(1).numpy() == labels).sum())
            seen += len(idx)
            opt.zero_grad()
            loss.backward()
            opt.step()
            sched.step()
            step += 1
            total += loss.item()
            if step % 50 == 0:
                print(f"  step {step} loss {loss.item():.3f}", flush=True)
        print(f"epoch {epoch + 1}/{epochs} loss {total / steps_per_epoch:.3f} train accuracy {right / seen:.3f} "
              f"({time.time() - start:.0f} s)",
              flush=True)
        # The weights so far, so that a long run can be judged (and kept) before it ends.
        torch.save(model.state_dict(), os.environ.get("TRAIN_SAVE", os.path.join("/tmp", f"{net}.pt")))
    held_count = int(os.environ.get("HELD_COUNT", len(xh)))
    xh, yh = xh[:held_count], yh[:held_count]
    conf, probs = evaluate(model, xh, yh, net_config, net_config["classes"])
    print("confusion (rows truth, columns answer):\n", conf)
    page_conf = None
    if net == "rotation":
        page_conf = rotation_page_answers(probs, yh)
        print("per page as the recogniser combines its windows:\n", page_conf)
    folder = os.path.join(out_dir, net_config["folder"])
    model.export(net, net_config["side"], net_config["side"], os.path.join(folder, net_config["weights"]),
                 os.path.join(folder, "mobilenet_v2_deploy.prototxt"), os.path.join("/tmp", f"export-{net}"))
    record = {"network": net, "train": train_path, "train_count": int(len(xt)), "held_count": int(len(xh)),
              "epochs": epochs, "steps_per_epoch": steps_per_epoch, "batch": batch,
              "crop": net_config["crop"], "seed": 22, "seconds": round(time.time() - start),
              "held_accuracy": float(np.trace(conf) / conf.sum()), "confusion": conf.tolist(),
              "widths": list(net_config["widths"]), "strides": list(net_config["strides"]),
              "resumed_from": os.environ.get("TRAIN_RESUME"), "max_lr": max_lr, "torch": torch.__version__}
    if page_conf is not None:
        record["held_pages"] = int(page_conf.sum())
        record["held_page_accuracy"] = float(np.trace(page_conf) / page_conf.sum())
        record["page_confusion"] = page_conf.tolist()
    with open(os.path.join(out_dir, f"{net}.record.json"), "w") as f:
        json.dump(record, f, indent=1)
    torch.save(model.state_dict(), os.environ.get("TRAIN_SAVE", os.path.join("/tmp", f"{net}.pt")))


if __name__ == "__main__":
    main()
