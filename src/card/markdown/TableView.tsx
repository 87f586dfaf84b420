import { useMemo } from 'react';
import { parseTable } from './table';

/** Cell texts are plain: no marks, references or links are read in them. */
export function TableView({ raw }: { raw: string }) {
  const table = useMemo(() => parseTable(raw), [raw]);
  if (!table) return <pre className="vellora-table-fallback">{raw}</pre>;
  const { header, aligns, rows } = table;
  const alignOf = (column: number) => (aligns[column] ? { textAlign: aligns[column] } : undefined);
  return (
    <table className="vellora-table">
      <thead>
        <tr>
          {header.map((cell, i) => (
            <th key={i} style={alignOf(i)}>
              {cell}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((row, r) => (
          <tr key={r}>
            {row.map((cell, i) => (
              <td key={i} style={alignOf(i)}>
                {cell}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
