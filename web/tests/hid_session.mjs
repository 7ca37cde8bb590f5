// The page's session on the WebHID transport, as the page starts one: the
// fake WebHID with this one device, granted before, the transport over it,
// the core's session on that. Polled once unless `poll` is false.
import { FakeHid } from "./fake_webhid.mjs";
import { recordingUi } from "./helpers.mjs";
import { WebHidTransport } from "../../build-web/test/webhid_transport.mjs";

export async function hidSessionOn(core, device, { ui = recordingUi(), poll = true } = {}) {
  const hid = new FakeHid([device]);
  hid.granted.add(device);
  const transport = new WebHidTransport(hid);
  await transport.refresh();
  core.servoHid = transport;
  core.servoUi = ui;
  const session = new core.WebSession(false);
  await session.start();
  if (poll) await session.pollTick();
  return { session, ui, hid, transport };
}
