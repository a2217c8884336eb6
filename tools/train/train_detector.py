"""Trains one of the page detectors on a generated set, exports it and measures it in OpenCV.

    /usr/bin/python3 train_detector.py NETWORK TRAIN.npz HELD.npz OUT_DIR [EPOCHS]

NETWORK: mainbody (600 x 600; class 1 body, class 2 margin objects) or stamp (600 x 820; class 1).
Precision and recall at IoU 0.5 are measured on the held-out pages through OpenCV's reader, with
the recognisers' score threshold 0.6 (mainbody: 0.2, the threshold its recogniser reads).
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

import detector

NETWORKS = {
    # The body is most of the page: its priors sit on a 5 x 5 grid of stride 128 whose view
    # reaches across the page, so that a prior sees both edges of the text block it is to find.
    "mainbody": dict(folder="system/SSDMainBody", graph="frozen_inference_graph.pb", text="ssd.pbtxt",
                     width=600, height=600, classes=2, widths=(12, 16, 32, 48, 64, 64, 64),
                     strides=(2, 2, 2, 2, 2, 1), threshold=0.2, nms=0.2, keep=1,
                     levels=[(2, [(24, 14), (70, 22), (22, 90)]), (3, [(140, 40), (50, 220), (110, 110)]),
                             (6, [(260, 260), (420, 500), (500, 420), (560, 560), (380, 560), (480, 560)])]),
    # Seals from small library stamps (about 20 px across in the 600-px input) to 160 px; tall
    # priors because a landscape page is squeezed sideways into the portrait input.
    "stamp": dict(folder="PluginsConfig/AdvancedPlugin/SSD", graph="frozen_inference_graph.pb",
                  text="ssd_mobilenet_v2_coco_2018_03_29.pbtxt", width=600, height=820, classes=1,
                  widths=(16, 24, 32, 48, 48, 64, 64), strides=(2, 1, 2, 1, 2, 1), threshold=0.6, nms=0.3,
                  keep=20,
                  levels=[(2, [(20, 20), (30, 30), (28, 40), (40, 40)]),
                          (4, [(52, 52), (66, 66), (72, 48), (48, 72), (84, 84)]),
                          (6, [(110, 110), (140, 140), (145, 95), (95, 145), (165, 165), (135, 70)])]),
}


def corners(p):
    return torch.stack([p[:, 0] - p[:, 2] / 2, p[:, 1] - p[:, 3] / 2, p[:, 0] + p[:, 2] / 2, p[:, 1] + p[:, 3] / 2], 1)


def iou(a, b):
    lt = torch.max(a[:, None, :2], b[None, :, :2])
    rb = torch.min(a[:, None, 2:], b[None, :, 2:])
    inter = (rb - lt).clamp(min=0).prod(2)
    area = lambda x: (x[:, 2] - x[:, 0]).clamp(min=0) * (x[:, 3] - x[:, 1]).clamp(min=0)
    return inter / (area(a)[:, None] + area(b)[None, :] - inter + 1e-9)


def targets(gt, priors, prior_corners, classes):
    """Per prior: class (0 background, -1 ignored) and encoded box."""
    p = len(priors)
    cls = torch.zeros(p, dtype=torch.long)
    loc = torch.zeros(p, 4)
    if len(gt) == 0:
        return cls, loc
    g = torch.from_numpy(gt)
    boxes, labels = g[:, 1:], g[:, 0].long()
    m = iou(prior_corners, boxes)
    best, which = m.max(1)
    cls[best >= 0.5] = labels[which[best >= 0.5]]
    cls[(best >= 0.35) & (best < 0.5)] = -1
    forced = m.argmax(0)
    cls[forced] = labels
    which[forced] = torch.arange(len(boxes))
    loc = detector.encode(boxes[which], priors)
    return cls, loc


def load_batch(x, y, idx, net_config, priors, prior_corners, rng=None):
    imgs, clss, locs = [], [], []
    for i in idx:
        img = cv2.imdecode(x[i], cv2.IMREAD_COLOR)
        gt = y[i].copy()
        if rng is not None and rng.random() < 0.3:
            img = (img.astype(np.float32) * rng.uniform(0.75, 1.0, size=3)).astype(np.uint8)
        imgs.append(img[:, :, ::-1].transpose(2, 0, 1).astype(np.float32))  # RGB, as the recognisers swap
        c, l = targets(gt, priors, prior_corners, net_config["classes"])
        clss.append(c)
        locs.append(l)
    return detector.normalise(torch.from_numpy(np.stack(imgs))), torch.stack(clss), torch.stack(locs)


def focal(logits, cls, classes):
    """Sigmoid focal loss over classes 1..C; background column 0 untouched; ignored priors skipped."""
    valid = cls >= 0
    onehot = F.one_hot(cls.clamp(min=0), classes + 1)[..., 1:].float()
    z = logits[..., 1:]
    p = torch.sigmoid(z)
    ce = F.binary_cross_entropy_with_logits(z, onehot, reduction="none")
    pt = p * onehot + (1 - p) * (1 - onehot)
    w = (0.25 * onehot + 0.75 * (1 - onehot)) * (1 - pt) ** 2
    return (ce * w)[valid].sum()


def detections(net_config, folder, x):
    """The detection rows OpenCV answers for each page, and the time per forward pass in ms."""
    net = cv2.dnn.readNet(os.path.join(folder, net_config["graph"]), os.path.join(folder, net_config["text"]))
    out, spent = [], 0.0
    for i in range(len(x)):
        img = cv2.imdecode(x[i], cv2.IMREAD_COLOR)
        blob = cv2.dnn.blobFromImage(img, 1.0, (net_config["width"], net_config["height"]), (0, 0, 0), True, False)
        net.setInput(blob)
        t = time.perf_counter()
        out.append(net.forward()[0, 0].copy())
        spent += time.perf_counter() - t
    return out, 1000 * spent / max(1, len(x))


def shifted(scores, shift):
    """Scores after adding shift to the class logits (what a class-bias shift does to the graph)."""
    if shift == 0:
        return scores
    s = np.clip(scores.astype(np.float64), 1e-7, 1 - 1e-7)
    return 1 / (1 + np.exp(-(np.log(s / (1 - s)) + shift)))


def evaluate(net_config, all_rows, y, shift=0.0):
    """Precision and recall at IoU 0.5 per class at the recogniser's threshold; for each true box
    the best score of a row covering it at IoU 0.5 (the score the threshold would have to pass)."""
    stats = {c: [0, 0, 0] for c in range(1, net_config["classes"] + 1)}  # true pos, detections, truths
    unions, truth_scores = [], []
    for rows, truth_boxes in zip(all_rows, y):
        rows = rows.copy()
        rows[:, 2] = shifted(rows[:, 2], shift)
        if net_config["classes"] == 2:
            # The layout code unites every body row above the threshold: that union is what counts.
            body = rows[(rows[:, 1].astype(int) == 1) & (rows[:, 2] > net_config["threshold"])][:, 3:7]
            truth = truth_boxes[truth_boxes[:, 0] == 1][:, 1:]
            if len(truth):
                if len(body):
                    united = np.array([[body[:, 0].min(), body[:, 1].min(), body[:, 2].max(), body[:, 3].max()]])
                    unions.append(float(iou(torch.from_numpy(united), torch.from_numpy(truth.copy()))[0, 0]))
                else:
                    unions.append(0.0)
        for c in stats:
            mine = rows[rows[:, 1].astype(int) == c]
            gt = truth_boxes[truth_boxes[:, 0] == c][:, 1:]
            if len(gt):
                if len(mine):
                    m = iou(torch.from_numpy(np.ascontiguousarray(mine[:, 3:7])), torch.from_numpy(gt.copy())).numpy()
                    truth_scores += [float(mine[:, 2][m[:, g] >= 0.5].max(initial=0.0)) for g in range(len(gt))]
                else:
                    truth_scores += [0.0] * len(gt)
            det = mine[mine[:, 2] > net_config["threshold"]][:, 3:7]
            stats[c][1] += len(det)
            stats[c][2] += len(gt)
            if len(det) and len(gt):
                m = iou(torch.from_numpy(np.ascontiguousarray(det)), torch.from_numpy(gt.copy())).numpy()
                used = set()
                for d in np.argsort(-m.max(1)):
                    g = int(m[d].argmax())
                    if m[d, g] >= 0.5 and g not in used:
                        used.add(g)
                        stats[c][0] += 1
    result = {}
    for c, (tp, nd, ng) in stats.items():
        result[c] = {"precision": tp / max(1, nd), "recall": tp / max(1, ng), "detections": nd, "truths": ng}
    if truth_scores:
        t = np.array(truth_scores)
        edges = [0.0, 0.3, 0.5, 0.6, 0.8, 1.01]
        result["truth_best_score"] = {f"{a:.1f}-{min(b, 1.0):.1f}": int(((t >= a) & (t < b)).sum())
                                      for a, b in zip(edges, edges[1:])}
    if unions:
        u = np.array(unions)
        result["union"] = {"mean_iou": float(u.mean()), "iou_at_least_0.75": float((u >= 0.75).mean()),
                           "iou_at_least_0.5": float((u >= 0.5).mean()), "pages": int(len(u))}
    return result


def measure(net_config, folder, x, y):
    """Precision and recall at IoU 0.5 per class, and the time per forward pass, in OpenCV."""
    rows, ms = detections(net_config, folder, x)
    return evaluate(net_config, rows, y), ms


# Operating point: the recogniser's threshold is fixed, so the class logits are shifted to put the
# best recall at this precision (measured on a calibration set apart from the held-out pages) at it.
CALIBRATION_PRECISION = 0.93
CALIBRATION_SHIFTS = np.round(np.arange(-2.0, 4.01, 0.1), 2)


def calibrate(model, net_config, x, y, workdir):
    """The class-logit shift with the best recall at CALIBRATION_PRECISION on (x, y)."""
    folder = os.path.join(workdir, "calibration")
    model.export(os.path.join(folder, net_config["graph"]), os.path.join(folder, net_config["text"]),
                 workdir + "/calibration-export", nms=net_config["nms"], keep=100, threshold=0.005)
    rows, _ = detections(net_config, folder, x)
    best, table = 0.0, []
    best_recall = -1.0
    for shift in CALIBRATION_SHIFTS:
        r = evaluate(net_config, rows, y, float(shift))[1]
        table.append((float(shift), round(r["precision"], 3), round(r["recall"], 3)))
        if r["precision"] >= CALIBRATION_PRECISION and r["recall"] > best_recall:
            best, best_recall = float(shift), r["recall"]
    if best_recall < 0:
        print(f"no shift reaches precision {CALIBRATION_PRECISION}: logits left as trained")
    return best, table


def shift_class_logits(model, shift):
    """Adds shift to every class column (not the background) of each prior's class prediction."""
    with torch.no_grad():
        for conf in model.conf:
            bias = conf.bias.view(-1, model.classes + 1)
            bias[:, 1:] += shift


def main():
    net_name, train_path, held_path, out_dir = sys.argv[1:5]
    epochs = int(sys.argv[5]) if len(sys.argv) > 5 else 8
    net_config = NETWORKS[net_name]
    torch.manual_seed(22)
    rng = np.random.default_rng(22)
    torch.set_num_threads(int(os.environ.get("TRAIN_THREADS", "3")))
    train, held = np.load(train_path, allow_pickle=True), np.load(held_path, allow_pickle=True)
    xt, yt, xh, yh = train["x"], train["y"], held["x"], held["y"]
    model = detector.Detector(net_config["width"], net_config["height"], list(net_config["widths"]), net_config["levels"], net_config["classes"],
                               net_config.get("strides"))
    # Starting weights (a state dict saved by an earlier run): with 0 epochs, only export and measure.
    if os.environ.get("INIT_WEIGHTS"):
        # Tensors whose shapes changed (new blocks or levels) keep their fresh initialisation.
        saved, own = torch.load(os.environ["INIT_WEIGHTS"]), model.state_dict()
        kept = {k: v for k, v in saved.items() if k in own and own[k].shape == v.shape}
        print(f"starting weights: {len(kept)} of {len(own)} tensors from {os.environ['INIT_WEIGHTS']}")
        model.load_state_dict(kept, strict=False)
    priors = model.priors()
    prior_corners = corners(priors)
    lr = float(os.environ.get("TRAIN_LR", "3e-3"))
    opt = torch.optim.AdamW(model.parameters(), lr=lr, weight_decay=1e-4)
    batch = int(os.environ.get("TRAIN_BATCH", "8"))
    # An epoch is a fixed number of steps over a fresh shuffle (training time independent of the set's size).
    steps_per_epoch = int(os.environ.get("TRAIN_STEPS", "60"))
    steps = epochs * steps_per_epoch
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=lr, total_steps=max(1, steps), pct_start=0.1)
    start = time.time()
    # Touching this file ends the training at the next step; the network is exported as it is.
    stop_file = os.environ.get("TRAIN_STOP_FILE", "")
    for epoch in range(epochs):
        if stop_file and os.path.exists(stop_file):
            break
        model.train()
        order = rng.permutation(len(xt))
        total = 0.0
        for i in range(0, steps_per_epoch * batch, batch):
            if stop_file and os.path.exists(stop_file):
                print(f"stopped by {stop_file} in epoch {epoch + 1} after step {i // batch}", flush=True)
                break
            if i // batch % 10 == 0:
                print(f"  step {i // batch} ({time.time() - start:.0f} s)", flush=True)
            xb, cb, lb = load_batch(xt, yt, order[i % (len(order) - batch):][:batch], net_config, priors, prior_corners, rng)
            loc, logits = model(xb)
            pos = cb > 0
            npos = max(1, int(pos.sum()))
            loss = (focal(logits, cb, net_config["classes"]) + F.smooth_l1_loss(loc[pos], lb[pos], reduction="sum")) / npos
            opt.zero_grad()
            loss.backward()
            opt.step()
            sched.step()
            total += loss.item()
        print(f"epoch {epoch + 1}/{epochs} loss {total / steps_per_epoch:.3f} ({time.time() - start:.0f} s)",
              flush=True)
    model.eval()
    calibration = None
    if os.environ.get("CALIBRATION_SET"):
        cal = np.load(os.environ["CALIBRATION_SET"], allow_pickle=True)
        shift, table = calibrate(model, net_config, cal["x"], cal["y"], f"/tmp/export-{net_name}")
        print("calibration (shift, precision, recall):", table)
        print(f"class logits shifted by {shift}")
        shift_class_logits(model, shift)
        calibration = {"pages": int(len(cal["x"])), "precision_sought": CALIBRATION_PRECISION, "shift": shift}
    folder = os.path.join(out_dir, net_config["folder"])
    model.export(os.path.join(folder, net_config["graph"]), os.path.join(folder, net_config["text"]),
                 f"/tmp/export-{net_name}", nms=net_config["nms"], keep=net_config["keep"],
                 threshold=min(0.3, net_config["threshold"]))
    result, ms = measure(net_config, folder, xh, yh)
    print("held-out at IoU 0.5:", json.dumps(result), f"forward {ms:.1f} ms (OpenCV, this load)")
    record = {"network": net_name, "train_count": int(len(xt)), "held_count": int(len(xh)), "epochs": epochs,
              "steps_per_epoch": steps_per_epoch, "batch": batch, "seed": 22, "seconds": round(time.time() - start), "held": result, "torch": torch.__version__,
              "export": {"nms": net_config["nms"], "keep_top_k": net_config["keep"], "graph_threshold": min(0.3, net_config["threshold"]),
                         "read_threshold": net_config["threshold"], "class_logit_calibration": calibration}}
    with open(os.path.join(out_dir, f"{net_name}.record.json"), "w") as f:
        json.dump(record, f, indent=1)
    torch.save(model.state_dict(), os.environ.get("SAVE_WEIGHTS", f"/tmp/{net_name}.pt"))


if __name__ == "__main__":
    main()
