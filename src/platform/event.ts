// Named events from the host (and from the page itself) over a channel.
import { Channel, invoke } from './bridge';

interface EventMessage<T> {
  event: string;
  id: number;
  payload: T;
}

/** Calls handler with the payload of every event of that name; resolves to the unlisten. */
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const channel = new Channel<EventMessage<T>>((message) => handler(message.payload));
  const eventId = await invoke<number>('event.listen', { event, handler: channel });
  return () => {
    void invoke('event.unlisten', { event, eventId }).catch(() => {});
  };
}

export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('event.emit', { event, payload: payload ?? null });
}
