"use strict";
// The web view of one line: tiles filled from the JSON API and kept live by its event stream.
// Every text from the set-up goes into the page as text (textContent), never as markup.

const texts = JSON.parse(document.getElementById("texts").textContent);
const LAMPS = ["under2", "under", "accept", "over", "over2", "net", "zero", "motion", "negative", "kg", "g", "lb", "oz"];
const KEYS = ["zero", "tare", "unit", "print", "target", "id", "over", "under"];
const UNITS = ["kg", "g", "lb", "lb/oz"];
const EVENTS_SHOWN = 200;
const RECORDS_SHOWN = 100;
const RECORDS_POLL_MS = 2000;

let line = {};
let lastEvent = 0;
let nextRecord = 0;
let recordsSource = "run";
const shownRecords = new Set();
const tiles = new Map();

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

async function getJson(path) {
  const response = await fetch(path, { cache: "no-store" });
  if (!response.ok) throw new Error(path + ": " + response.status);
  return response.json();
}

function showLine(data) {
  line = data;
  const node = document.getElementById("line");
  // The line's text is the one the desktop's status bar shows: port, settings, state, failing.
  node.textContent = data.setup + "  ·  " + data.text;
  node.classList.toggle("failing", data.failing > 0 || data.state !== "online");
  document.getElementById("control").hidden = !data.control;
  for (const tile of tiles.values()) tile.controls.hidden = !data.control;
}

function makeTile(address) {
  const root = element("article", "tile");
  root.dataset.address = address;
  const head = element("div", "head");
  const name = element("span", "name");
  const state = element("span", "state");
  head.append(name, state);
  const display = element("div", "display");
  const lamps = element("div", "lamps");
  const lampNodes = {};
  for (const lamp of LAMPS) {
    lampNodes[lamp] = element("span", "lamp " + lamp, lamp);
    lamps.append(lampNodes[lamp]);
  }
  const strips = element("div", "strips");
  const under = element("span", "under");
  const accept = element("span", "accept");
  const over = element("span", "over");
  strips.append(under, accept, over);
  const tare = element("div", "tare");
  const controls = makeControls(address);
  controls.hidden = !line.control;
  root.append(head, display, lamps, strips, tare, controls);
  const tile = { root, name, state, display, lampNodes, under, accept, over, tare, controls };
  tiles.set(address, tile);
  placeTile(root, address);
  return tile;
}

function placeTile(root, address) {
  const container = document.getElementById("tiles");
  const after = [...container.children].find((child) => Number(child.dataset.address) > address);
  container.insertBefore(root, after || null);
}

function makeControls(address) {
  const box = element("div", "controlBox");
  const keys = element("div", "keys");
  const answer = element("div", "answer");
  for (const key of KEYS) {
    const button = element("button", "key", key);
    button.type = "button";
    button.addEventListener("click", () => control(address, "keys/" + key, null, answer));
    keys.append(button);
  }
  const limits = element("form", "limits");
  const fields = {};
  for (const [field, label] of [["under", texts.under], ["over", texts.over], ["tare", texts.tare]]) {
    const input = element("input");
    input.type = "number";
    input.step = "any";
    input.name = field;
    input.setAttribute("aria-label", label);
    input.placeholder = label;
    fields[field] = input;
    limits.append(input);
  }
  const unit = element("select");
  for (const name of UNITS) unit.append(element("option", "", name));
  const send = element("button", "", texts.send);
  send.type = "submit";
  limits.append(unit, send);
  limits.addEventListener("submit", (event) => {
    event.preventDefault();
    const body = { under: Number(fields.under.value), over: Number(fields.over.value), unit: unit.value };
    if (fields.tare.value !== "") body.tare = Number(fields.tare.value);
    control(address, "limits", body, answer);
  });
  box.append(keys, limits, answer);
  return box;
}

async function control(address, what, body, answer) {
  const id = String(address).padStart(2, "0");
  // The token stays in this page's memory: never in the address, a cookie or the browser's storage.
  const headers = { Authorization: "Bearer " + document.getElementById("token").value };
  if (body) headers["Content-Type"] = "application/json";
  try {
    const response = await fetch("/api/v1/indicators/" + id + "/" + what,
                                 { method: "POST", headers, body: body ? JSON.stringify(body) : undefined });
    const reply = await response.json();
    answer.textContent = reply.error || "";
  } catch (error) {
    answer.textContent = String(error);
  }
}

function showIndicator(data) {
  const tile = tiles.get(data.address) || makeTile(data.address);
  tile.root.className = "tile " + data.state;
  tile.name.textContent = data.name + " [" + data.id + "]";
  tile.state.textContent = data.stateText;
  tile.display.textContent = data.state === "offline" ? "" : data.display;
  for (const lamp of LAMPS)
    tile.lampNodes[lamp].classList.toggle("lit", data.state !== "offline" && data.lamps[lamp] === true);
  tile.under.textContent = data.limits.underText;
  tile.accept.textContent = data.limits.acceptText;
  tile.over.textContent = data.limits.overText;
  tile.tare.textContent = data.limits.tareText;
}

function removeIndicator(data) {
  const tile = tiles.get(data.address);
  if (!tile) return;
  tile.root.remove();
  tiles.delete(data.address);
}

function localTime(iso) {
  return new Date(iso).toLocaleTimeString();
}

function addEvent(data) {
  if (data.seq <= lastEvent) return;
  lastEvent = data.seq;
  const list = document.getElementById("events");
  list.prepend(element("li", "event " + data.kind, localTime(data.time) + "  " + data.text));
  while (list.children.length > EVENTS_SHOWN) list.lastChild.remove();
}

function addRecord(data) {
  if (shownRecords.has(data.key)) return;
  shownRecords.add(data.key);
  const body = document.querySelector("#records tbody");
  const row = element("tr");
  row.dataset.key = data.key;
  for (const text of [localTime(data.time), data.scale + " [" + data.id + "]", data.gross.text, data.tare.text, data.net.text])
    row.append(element("td", "", text));
  body.prepend(row);
  while (body.children.length > RECORDS_SHOWN) {
    shownRecords.delete(body.lastChild.dataset.key);
    body.lastChild.remove();
  }
}

async function catchUpRecords() {
  const records = await getJson("/api/v1/records?since=" + nextRecord);
  recordsSource = records.source;
  nextRecord = records.next;
  records.records.forEach(addRecord);
  document.getElementById("recordsSource").textContent =
    records.source === "database" ? texts.recordsDatabase.replace("%1", records.database) : texts.recordsRun;
}

async function catchUp() {
  const events = await getJson("/api/v1/events?since=" + lastEvent);
  events.events.forEach(addEvent);
  await catchUpRecords();
}

function listen() {
  const stream = new EventSource("/api/v1/stream");
  const connection = document.getElementById("connection");
  stream.addEventListener("open", () => {
    connection.hidden = true;
    catchUp().catch(() => {});
  });
  stream.addEventListener("error", () => {
    connection.textContent = texts.disconnected;
    connection.hidden = false;
  });
  stream.addEventListener("line", (event) => showLine(JSON.parse(event.data)));
  stream.addEventListener("indicator", (event) => showIndicator(JSON.parse(event.data)));
  stream.addEventListener("removed", (event) => removeIndicator(JSON.parse(event.data)));
  stream.addEventListener("event", (event) => addEvent(JSON.parse(event.data)));
  // Records of the database are read from it; the stream tells those seen in this run.
  stream.addEventListener("record", (event) => {
    if (recordsSource === "run") addRecord(JSON.parse(event.data));
  });
}

async function start() {
  document.title = texts.title;
  document.getElementById("title").textContent = texts.title;
  document.getElementById("tokenLabel").textContent = texts.token;
  document.getElementById("eventsTitle").textContent = texts.events;
  document.getElementById("recordsTitle").textContent = texts.records;
  const head = document.querySelector("#records thead tr");
  for (const text of [texts.time, texts.indicator, texts.gross, texts.tare, texts.net]) head.append(element("th", "", text));
  showLine(await getJson("/api/v1/line"));
  (await getJson("/api/v1/indicators")).indicators.forEach(showIndicator);
  await catchUp();
  listen();
  if (recordsSource === "database")
    setInterval(() => catchUpRecords().catch(() => {}), RECORDS_POLL_MS);
}

start().catch((error) => {
  const connection = document.getElementById("connection");
  connection.textContent = String(error);
  connection.hidden = false;
});
